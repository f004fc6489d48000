#include "engine/core/PrintableText.h"

#include <gtest/gtest.h>

namespace {

// What reaches the terminal: every control character as an escape, everything else as it is,
// the letters of other languages included.
TEST(PrintableText, ControlCharactersAreWrittenAsEscapes)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"scenes/scene2.json: /Street", "scenes/scene2.json: /Street"},
        {"a\nb", "a\\nb"},
        {"\t\r", "\\t\\r"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        // U+009B, the one-character start of an escape sequence, and the other C1 controls.
        {"\xc2\x9b"
         "31m",
            "\\u009b31m"},
        {"\xc2\x80", "\\u0080"},
        // Not controls: a no-break space, an accented letter, a lone lead byte at the end.
        {"\xc2\xa0", "\xc2\xa0"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"x\xc2", "x\xc2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
}

} // namespace
