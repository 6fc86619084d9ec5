// The report's text on standard output: DOS lines (CR LF), written in blocks as they fill.
#pragma once

#include <stddef.h>
#include <stdint.h>

class ReportText {
public:
    ReportText& text(const char* words);
    // A number in hex, at least `digits` digits, upper case, no prefix.
    ReportText& hex(uint32_t value, int digits);
    ReportText& decimal(uint32_t value);
    ReportText& blank() { return text(" "); }
    ReportText& endLine() { return text("\r\n"); }
    // Writes out what is left; false when any write fell short (a full disk).
    bool finish();

private:
    void put(char c);
    void flush();

    char buffer_[512];
    size_t used_ = 0;
    bool failed_ = false;
};
