/*
 * Copies text byte by byte, replacing control characters with visible escapes; other UTF-8
 * sequences pass unchanged.
 */
#include "engine/core/PrintableText.h"

#include <cstdio>

namespace {

std::string escaped(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string printableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would otherwise count as below 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n')
            out += "\\n";
        else if (byte == '\t')
            out += "\\t";
        else if (byte == '\r')
            out += "\\r";
        else if (byte < 0x20 || byte == 0x7f)
            out += escaped("\\x%02x", byte);
        // U+0080..U+009F: some terminals take U+009B as the start of an escape sequence.
        else if (byte == 0xc2 && i + 1 < text.size()
            && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            out += escaped("\\u%04x", static_cast<unsigned char>(text[++i]));
        else
            out += text[i];
    }
    return out;
}
