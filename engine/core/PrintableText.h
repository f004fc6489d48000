#pragma once

#include <string>
#include <string_view>

// `text` as one line that a terminal shows as it is: a newline, tab or carriage return is
// written "\n", "\t", "\r", any other control character (ESC, DEL, the C1 controls of UTF-8)
// "\xHH" or "\u00HH". For messages that quote what a file or a command line said.
std::string printableText(std::string_view text);
