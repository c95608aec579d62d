// Names as the dialogs show them: one line of valid UTF-8, close to the name.
#include "desktop/ShownName.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShownName, EscapesControlCharactersAndBytesThatAreNotUtf8)
{
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"clip.mp4", "clip.mp4"},
        {"vid\xC3\xA9o \xE4\xB8\xAD \xF0\x9F\x8E\xAC.mkv", "vid\xC3\xA9o \xE4\xB8\xAD \xF0\x9F\x8E\xAC.mkv"},
        {"a\\b", "a\\b"},
        {"two\nlines\r\tx", "two\\nlines\\r\\tx"},
        {std::string("nul\0bell\a\x1B\x7F", 11), "nul\\x00bell\\x07\\x1B\\x7F"},
        {"c1 \xC2\x85 \xC2\x9F \xC2\xA0", "c1 \\xC2\\x85 \\xC2\\x9F \xC2\xA0"}, // NEL, APC; NBSP kept
        {"clip-\xFF\xFE.mp4", "clip-\\xFF\\xFE.mp4"},                           // not UTF-8
        {"clip-\xEF\xBF\xBD.mp4", "clip-\xEF\xBF\xBD.mp4"},                     // U+FFFD itself
        {"overlong \xC0\xAF \xE0\x80\xAF", "overlong \\xC0\\xAF \\xE0\\x80\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"too high \xF4\x90\x80\x80", "too high \\xF4\\x90\\x80\\x80"},
        {"cut \xE4\xB8", "cut \\xE4\\xB8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownName(c.name), c.shown);
}
