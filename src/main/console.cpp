// Console messages and the key wait, on the platform's error stream and keyboard.
#include "console.h"

#include <stdarg.h>

#include "../platform/platform.h"

void writeError(const char* text) { platformWriteError(text, strlen(text)); }

void writeErrorFormat(const char* format, ...) {
    char line[128];
    size_t length = 0;
    va_list arguments;
    va_start(arguments, format);
    for (const char* p = format; *p != '\0' && length < sizeof line; ++p) {
        if (*p != '%' || p[1] == '\0') {
            line[length++] = *p;
            continue;
        }
        ++p;
        if (*p == 'c') {
            line[length++] = static_cast<char>(va_arg(arguments, int));
        } else if (*p == 's') {
            for (const char* s = va_arg(arguments, const char*); *s != '\0' && length < sizeof line; ++s)
                line[length++] = *s;
        } else {
            line[length++] = *p;
        }
    }
    va_end(arguments);
    platformWriteError(line, length);
}

int16_t waitKey() {
    int16_t code = platformReadKey();
    if (code != 0) return code;
    if (platformKeyWaiting()) return static_cast<int16_t>(platformReadKey() << 8);
    return 0;
}
