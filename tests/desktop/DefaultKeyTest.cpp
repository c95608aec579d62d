// DefaultKey as the user wrote it, from INI texts and real files.
#include "TestFiles.h"

#include "desktop/DefaultKey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;

TEST(DefaultKey, IsTheRestOfItsLineAsWritten)
{
    const struct {
        const char* name;
        std::string ini;
        std::optional<std::string> key;
    } cases[] = {
        {"plain", "[General]\nDefaultKey=secret12\n", "secret12"},
        {"semicolon is no comment", "[General]\nDefaultKey=ab;cdefgh\n", "ab;cdefgh"},
        {"comma and space kept", "[General]\nDefaultKey=ab, cdefg\n", "ab, cdefg"},
        {"blanks kept", "[General]\nDefaultKey= ab cd \n", " ab cd "},
        {"quotes removed", "[General]\nDefaultKey=\"a,b c;de\"\n", "a,b c;de"},
        {"one pair only", "[General]\nDefaultKey=\"\"ab\"\"\n", "\"ab\""},
        {"a lone quote stays", "[General]\nDefaultKey=\"abcdefg\n", "\"abcdefg"},
        {"quoted empty", "[General]\nDefaultKey=\"\"\n", ""},
        {"empty", "[General]\nDefaultKey=\n", ""},
        {"backslash-zero is two characters", "[General]\nDefaultKey=ab\\0cdef\n", "ab\\0cdef"},
        {"zero byte ends it", "[General]\nDefaultKey=abc\0defgh\n"s, "abc"},
        {"tab ends it", "[General]\nDefaultKey=secret12\t; note\n", "secret12"},
        {"CRLF", "[General]\r\nDefaultKey=secret12\r\n", "secret12"},
        {"CRLF, quoted", "[General]\r\nDefaultKey=\"secret12\"\r\n", "secret12"},
        {"no line end", "[General]\nDefaultKey=secret12", "secret12"},
        {"UTF-8",
         "[General]\nDefaultKey=cl\xc3\xa9"
         "1234\n",
         "cl\xc3\xa9"
         "1234"},
        {"byte order mark", "\xEF\xBB\xBF[General]\r\nDefaultKey=secret12\r\n", "secret12"},
        {"byte order mark, no section",
         "\xEF\xBB\xBF"
         "DefaultKey=secret12\n",
         "secret12"},
        {"before any section", "DefaultKey=secret12\n[Other]\nX=1\n", "secret12"},
        {"indented", "  [General]  \n\tDefaultKey=secret12\n", "secret12"},
        {"another section only", "[Other]\nDefaultKey=nothere1\n", std::nullopt},
        {"General after another", "[Other]\nDefaultKey=nothere1\n[General]\nDefaultKey=secret12\n",
         "secret12"},
        {"another after General", "[General]\nDefaultKey=secret12\n[Other]\nDefaultKey=nothere1\n",
         "secret12"},
        {"the last line counts", "[General]\nDefaultKey=first123\nDefaultKey=second12\n", "second12"},
        {"name in another case", "[General]\ndefaultkey=secret12\n", std::nullopt},
        {"blank before =", "[General]\nDefaultKey =secret12\n", std::nullopt},
        {"longer name", "[General]\nDefaultKeys=secret12\n", std::nullopt},
        {"section in another case", "[general]\nDefaultKey=secret12\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindDefaultKey(c.ini), c.key);
    }
}

namespace {

std::filesystem::path FsPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

TEST(DefaultKey, ComesFromTheFileOrIsBrisonet)
{
    TempDir dir;
    const std::string ini = dir / "Quorvel.ini";
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(ini)), "brisonet") << "no file";

    WriteFile(ini, "[General]\r\nOther=1\r\n");
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(ini)), "brisonet") << "no DefaultKey";

    WriteFile(ini, "\xEF\xBB\xBF[General]\r\nDefaultKey=ab;c\0fgh\r\n"s);
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(ini)), "ab;c");
    EXPECT_EQ(ReadFile(ini), "\xEF\xBB\xBF[General]\r\nDefaultKey=ab;c\0fgh\r\n"s) << "never written";

    EXPECT_EQ(ReadDefaultKeyFile(FsPath(dir.Path())), "brisonet") << "a folder";
}
