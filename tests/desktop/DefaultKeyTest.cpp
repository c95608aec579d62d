// DefaultKey as the user wrote it, from INI texts and real files.
#include "TestFiles.h"

#include "desktop/DefaultKey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;

// As Windows' own INI reading takes the setting: names in any case, blanks
// around the name, "=" and the value dropped, one pair of quotes removed.
TEST(DefaultKey, IsReadAsWindowsReadsIniFiles)
{
    // The INI text is a std::string, so the row with a zero byte, written with the s suffix, keeps
    // what follows the zero; a plain literal would end there and prove nothing. In the expected
    // key std::nullopt means that the setting was not found, while "" means that it was found with
    // nothing in it, and the two must not be merged.
    const struct {
        const char* name;
        std::string ini;
        std::optional<std::string> key;
    } cases[] = {
        {"plain", "[General]\nDefaultKey=secret12\n", "secret12"},
        {"name in another case", "[General]\ndefaultkey=secret12\n", "secret12"},
        {"section in another case", "[general]\nDEFAULTKEY=secret12\n", "secret12"},
        {"blanks around =", "[General]\nDefaultKey = mykey123\n", "mykey123"},
        {"tabs around =", "[General]\n\tDefaultKey\t=\tmykey123\t\n", "mykey123"},
        {"blanks at the value's ends", "[General]\nDefaultKey=  ab cd  \n", "ab cd"},
        {"quotes keep the blanks inside", "[General]\nDefaultKey=\" ab cd \"\n", " ab cd "},
        {"quotes and blanks outside", "[General]\nDefaultKey =  \"a,b c;de\"  \n", "a,b c;de"},
        {"single quotes", "[General]\nDefaultKey=' my key'\n", " my key"},
        {"mixed quotes stay", "[General]\nDefaultKey=\"abcdefg'\n", "\"abcdefg'"},
        {"one pair only", "[General]\nDefaultKey=\"\"ab\"\"\n", "\"ab\""},
        {"a lone quote stays", "[General]\nDefaultKey=\"abcdefg\n", "\"abcdefg"},
        {"quoted empty", "[General]\nDefaultKey=\"\"\n", ""},
        {"empty", "[General]\nDefaultKey=\n", ""},
        {"semicolon is no comment", "[General]\nDefaultKey=ab;cdefgh\n", "ab;cdefgh"},
        {"comma kept", "[General]\nDefaultKey=ab,cdefg\n", "ab,cdefg"},
        {"= in the value", "[General]\nDefaultKey=ab=cdefg\n", "ab=cdefg"},
        {"backslash-zero is two characters", "[General]\nDefaultKey=ab\\0cdef\n", "ab\\0cdef"},
        {"a tab inside is kept", "[General]\nDefaultKey=ab\tcdefg\n", "ab\tcdefg"},
        {"zero byte ends it", "[General]\nDefaultKey=abc\0defgh\n"s, "abc"},
        {"CRLF", "[General]\r\nDefaultKey=secret12\r\n", "secret12"},
        {"CRLF, quoted", "[General]\r\nDefaultKey=\"secret12\"\r\n", "secret12"},
        {"CR alone ends a line", "[General]\rDefaultKey=secret12\rOther=1", "secret12"},
        {"no line end", "[General]\nDefaultKey=secret12", "secret12"},
        {"UTF-8",
         "[General]\nDefaultKey=cl\xc3\xa9"
         "1234\n",
         "cl\xc3\xa9"
         "1234"},
        {"before any section", "DefaultKey=secret12\n[Other]\nX=1\n", "secret12"},
        {"indented section, blanks in its brackets", "  [ General ]  \n\tDefaultKey=secret12\n", "secret12"},
        {"text after the section's bracket", "[General] ; mine\nDefaultKey=secret12\n", "secret12"},
        {"another section only", "[Other]\nDefaultKey=nothere1\n", std::nullopt},
        {"a section whose name only starts so", "[General2]\nDefaultKey=nothere1\n", std::nullopt},
        {"General after another", "[Other]\nDefaultKey=nothere1\n[General]\nDefaultKey=secret12\n",
         "secret12"},
        {"another after General", "[General]\nDefaultKey=secret12\n[Other]\nDefaultKey=nothere1\n",
         "secret12"},
        {"the first line counts", "[General]\nDefaultKey=first123\nDefaultKey=second12\n", "first123"},
        {"a commented line is another name", "[General]\n;DefaultKey=nothere1\n", std::nullopt},
        {"longer name", "[General]\nDefaultKeys=secret12\n", std::nullopt},
        {"no =", "[General]\nDefaultKey secret12\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals, so a row expecting std::nullopt fails when an empty key comes
        // back, and the other way round.
        EXPECT_EQ(FindDefaultKey(c.ini), c.key);
    }
}

namespace {

// Builds the bytes of a UTF-16 file, mark first, by splitting each unit by hand, so the result
// does not depend on the byte order of the machine running the test. U+00E9 becomes E9 00 in
// little-endian and 00 E9 in big-endian. Units are not checked, which lets the rows below write
// lone surrogates.
std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Latin-1 stands in for a system's ANSI code page.
std::optional<std::string> Latin1AsUtf8(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes) {
        // char may be signed, and 0xE9 would then be negative, pass the test for < 0x80 and be
        // appended as a raw byte.
        const auto point = static_cast<unsigned char>(byte);
        if (point == 0x81) // a byte the code page has no character for
            return std::nullopt;
        if (point < 0x80) {
            text += byte;
        } else {
            // Two bytes are enough for 0x80 to 0xFF. For 0xE9 the top bits are 0xE9 >> 6 = 3,
            // giving C3, and the low six are 0x29, giving A9, so the text gets C3 A9.
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return text;
}

} // namespace

// A byte order mark decides first; without one, the bytes are taken as UTF-8 if they are strictly
// valid, and only then go to the decoder. The overlong row shows the last step: C0 AF is refused
// as UTF-8, so each byte is decoded by itself, C0 to C3 80 and AF to C2 AF. Broken UTF-16 gives
// std::nullopt and is not tried as anything else.
TEST(DefaultKey, TheFileIsUtf16OrUtf8OrInTheAnsiCodePage)
{
    const struct {
        const char* name;
        std::string bytes;
        // Whether a decoder is passed. Without one, bytes that are not UTF-8 come back unchanged;
        // with one, a byte it cannot decode makes the whole text std::nullopt.
        bool withAnsi;
        std::optional<std::string> text;
    } cases[] = {
        {"UTF-16 LE, as Notepad's Unicode", Utf16(u"[General]\r\nDefaultKey=cl\u00e91234\r\n", false), false,
         "[General]\r\nDefaultKey=cl\xc3\xa9"
         "1234\r\n"},
        {"UTF-16 BE", Utf16(u"[General]\nDefaultKey=secret12\n", true), false,
         "[General]\nDefaultKey=secret12\n"},
        {"UTF-16, a character beyond the plane", Utf16(u"K=\U0001F600", false), false, "K=\xF0\x9F\x98\x80"},
        {"UTF-16 cut within a unit", Utf16(u"K=ab", false) + "x", false, std::nullopt},
        {"UTF-16, a lone surrogate",
         Utf16(u"K=\xD800"
               u"b",
               false),
         false, std::nullopt},
        {"UTF-16, a lone low surrogate", Utf16(u"K=\xDC00", false), false, std::nullopt},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF[General]\n", false, "[General]\n"},
        {"UTF-8 without", "K=cl\xc3\xa9", true, "K=cl\xc3\xa9"},
        {"not UTF-8: the ANSI code page", "K=cl\xe9", true, "K=cl\xc3\xa9"},
        {"not a character of the ANSI code page", "K=cl\x81", true, std::nullopt},
        {"not UTF-8, no ANSI code page: as it is", "K=cl\xe9", false, "K=cl\xe9"},
        {"an overlong form is no UTF-8", "K=\xC0\xAF", true, "K=\xC3\x80\xC2\xAF"},
        {"a surrogate in UTF-8 is no UTF-8", "K=\xED\xA0\x80", true, "K=\xC3\xAD\xC2\xA0\xC2\x80"},
        {"empty", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is wrapped in AnsiDecoder so that both branches of the conditional have one
        // type; the default-made decoder stands for a system without an ANSI code page.
        EXPECT_EQ(IniTextAsUtf8(c.bytes, c.withAnsi ? AnsiDecoder(Latin1AsUtf8) : AnsiDecoder()), c.text);
    }
}

namespace {

// Going through std::u8string makes the path read the bytes as UTF-8 on every system; from a plain
// std::string, Windows would take them in its own narrow encoding.
std::filesystem::path FsPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

// One place for both programs: a folder of the maker's in the desktop's
// configuration folder; with no such folder there is no file, rather than
// one found relative to wherever the program was started.
TEST(DefaultKey, FileIsTarnwellQuorvelIniInTheConfigurationFolder)
{
    // Nothing is created here: the function is checked as pure path arithmetic, so the folder need
    // not exist.
    const std::filesystem::path config = std::filesystem::path("home") / "user" / ".config";
    EXPECT_EQ(DefaultKeyFileIn(config), config / "Tarnwell" / "Quorvel.ini");
    // Two steps up lead back to the folder given, which pins the depth to exactly one folder and
    // the file.
    EXPECT_EQ(DefaultKeyFileIn(config).parent_path().parent_path(), config);
    EXPECT_TRUE(DefaultKeyFileIn({}).empty());
}

// Three results are told apart. No file, or a file without the setting, gives "brisonet"; a usable
// key is given as it stands; a file or setting that is there but cannot be used gives an empty
// field, so that a user's mistake is not covered up by the built-in key.
TEST(DefaultKey, ComesFromTheFileOrIsBrisonetOrTheFieldStartsEmpty)
{
    TempDir dir;
    // Not written yet: the "no file" check below depends on running before the loop creates it.
    const std::string ini = dir / "Quorvel.ini";
    const KeyEncoding utf8{};
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(ini), utf8), "brisonet") << "no file";
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(dir / "none/Quorvel.ini"), utf8), "brisonet") << "no folder";
    EXPECT_EQ(ReadDefaultKeyFile({}, utf8), "brisonet") << "no place for it";

    // A key encoding of one byte a character that lacks "\xc3\xa9" stands in
    // for an ANSI code page.
    KeyEncoding ascii;
    ascii.decodeAnsi = Latin1AsUtf8;
    // Gives the key's bytes in the encoding, or std::nullopt when a character has none. Here
    // anything beyond ASCII is refused, so the row with "\xc3\xa9" ends with an empty field
    // although its text can be read.
    ascii.keyBytes = [](const std::string& utf8) -> std::optional<std::string> {
        for (const char byte : utf8)
            if (static_cast<unsigned char>(byte) >= 0x80)
                return std::nullopt;
        return utf8;
    };
    // The length that counts is in bytes of the key's encoding, and it must be 8. "cl\xc3\xa9"
    // with 12345 is 8 characters but 9 bytes and is refused; with 1234 it is 7 characters and 8
    // bytes and is accepted. A longer key is refused, not cut to length.
    const struct {
        const char* name;
        std::string bytes;
        // A reference, so utf8 and ascii must outlive the table; two rows with nearly the same
        // bytes can then differ by encoding alone.
        const KeyEncoding& encoding;
        std::string field;
    } cases[] = {
        {"no DefaultKey", "[General]\r\nOther=1\r\n", utf8, "brisonet"},
        {"DefaultKey elsewhere only", "[Other]\r\nDefaultKey=nothere1\r\n", utf8, "brisonet"},
        {"a key", "\xEF\xBB\xBF[General]\r\nDefaultKey = ab;c fgh \r\n", utf8, "ab;c fgh"},
        {"UTF-16 with spaces", Utf16(u"[general]\r\ndefaultkey = mykey123\r\n", false), utf8, "mykey123"},
        {"too short", "[General]\nDefaultKey=short\n", utf8, ""},
        {"too long", "[General]\nDefaultKey=muchtoolongkey\n", utf8, ""},
        {"empty", "[General]\nDefaultKey=\n", utf8, ""},
        {"cut short by a zero byte", "[General]\nDefaultKey=ab;c\0fgh\n"s, utf8, ""},
        {"8 characters, 9 bytes of UTF-8",
         "[General]\nDefaultKey=cl\xc3\xa9"
         "12345\n",
         utf8, ""},
        {"7 characters, 8 bytes of UTF-8",
         "[General]\nDefaultKey=cl\xc3\xa9"
         "1234\n",
         utf8,
         "cl\xc3\xa9"
         "1234"},
        {"a character the key's encoding lacks",
         "[General]\nDefaultKey=cl\xc3\xa9"
         "12345\n",
         ascii, ""},
        {"the same file for another encoding", "[General]\nDefaultKey=secret12\n", ascii, "secret12"},
        {"not UTF-8 on Linux",
         "[General]\nDefaultKey=cl\xe9"
         "12345\n",
         utf8, ""},
        {"not UTF-8 elsewhere on Linux", "; Ren\xe9\n[General]\nDefaultKey=secret12\n", utf8, "secret12"},
        {"UTF-16 that cannot be read", Utf16(u"[General]\nDefaultKey=secret12\n", false) + "x", utf8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row overwrites the same file, so no row sees the setting of the one before.
        WriteFile(ini, c.bytes);
        EXPECT_EQ(ReadDefaultKeyFile(FsPath(ini), c.encoding), c.field);
        // Reading the file back shows that even a refused or unreadable setting is left as the
        // user wrote it.
        EXPECT_EQ(ReadFile(ini), c.bytes) << "never written";
    }

    // A folder in the file's place is something that exists but cannot be read, so it gives the
    // empty field and not "brisonet".
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(dir.Path()), utf8), "") << "a folder";
    // The setting at the start is valid and would be found by reading only the first part. The
    // semicolons alone fill the limit, so the 30 bytes before them put the file over it, and the
    // whole file is refused.
    WriteFile(ini, "[General]\nDefaultKey=secret12\n" + std::string(kMaxIniFileSize, ';'));
    EXPECT_EQ(ReadDefaultKeyFile(FsPath(ini), utf8), "") << "too large to be an INI file";
}
