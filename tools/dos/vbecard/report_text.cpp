#include "report_text.h"

#include "platform/dos/dos.h"

void ReportText::put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
}

void ReportText::flush() {
    if (used_ == 0) return;
    DosRegisters r{};
    r.ax = DosFunction::writeFile << 8;
    r.bx = standardOutput;
    r.cx = static_cast<uint16_t>(used_);
    r.dx = nearAddress(buffer_);
    if (!dosCall(r) || r.ax != used_) failed_ = true;
    used_ = 0;
}

ReportText& ReportText::text(const char* words) {
    while (*words) put(*words++);
    return *this;
}

ReportText& ReportText::hex(uint32_t value, int digits) {
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 || n < digits);
    while (n > 0) put(reversed[--n]);
    return *this;
}

ReportText& ReportText::decimal(uint32_t value) {
    char reversed[10];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) put(reversed[--n]);
    return *this;
}

bool ReportText::finish() {
    flush();
    return !failed_;
}
