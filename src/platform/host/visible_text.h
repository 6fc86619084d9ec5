// Text from outside the program (file names, the values of the variables) made safe to write
// to a terminal: every control character becomes a visible escape, so that a name cannot
// retitle, recolour or rewrite the user's terminal.
#pragma once

#include <stddef.h>

#include <string>

// C0 controls, DEL, C1 controls (U+0080-U+009F), Unicode's bidirectional controls (such as
// U+202E, right-to-left override) and every byte that is not part of a valid UTF-8 sequence
// become \xHH, one escape for each byte; printable text and valid UTF-8 stay as they are. With
// keepLineEnd, a line break that ends the text is kept: the program's own message ends so.
std::string visibleText(const char* text, size_t length, bool keepLineEnd = false);
inline std::string visibleText(const std::string& text) { return visibleText(text.data(), text.size()); }
