// Console messages and the key wait, on the platform's error stream and keyboard.
#include "console.h"

#include <stdarg.h>

#include "../platform/platform.h"

void writeError(const char* text) { platformWriteError(text, strlen(text)); }

namespace {

// Collects a message so that it reaches the error stream in one write where it fits.
class LineBuffer {
public:
    void put(char c) {
        if (length_ == sizeof text_) flush();
        text_[length_++] = c;
    }
    // A name goes out whole, in one write where it does not fit: the Linux program makes each
    // write safe for the terminal, and a UTF-8 character cut in two would be shown as escapes.
    void put(const char* s) {
        size_t length = strlen(s);
        if (length > sizeof text_ - length_) flush();
        if (length > sizeof text_) {
            platformWriteError(s, length);
            return;
        }
        while (*s != '\0') put(*s++);
    }
    void flush() {
        platformWriteError(text_, length_);
        length_ = 0;
    }

private:
    char text_[160];
    size_t length_ = 0;
};

}  // namespace

void writeErrorFormat(const char* format, ...) {
    LineBuffer line;
    va_list arguments;
    va_start(arguments, format);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%' || p[1] == '\0') {
            line.put(*p);
            continue;
        }
        ++p;
        if (*p == 'c') {
            line.put(static_cast<char>(va_arg(arguments, int)));
        } else if (*p == 's') {
            line.put(va_arg(arguments, const char*));
        } else {
            line.put(*p);
        }
    }
    va_end(arguments);
    line.flush();
}

int16_t waitKey() {
    int16_t code = platformReadKey();
    if (code != 0) return code;
    if (platformKeyWaiting()) return static_cast<int16_t>(platformReadKey() << 8);
    return 0;
}
