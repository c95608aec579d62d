/*
 * Checks how the first line of a key file becomes a key and when that key is refused. Content is
 * written to a real file and read back with ReadKeyFile, which yields a KeyText or a reason in
 * words; KeyProblem then judges the KeyText for a command. A KeyText keeps up to eight bytes of
 * the line beside its full length and a zero byte flag, so a long line can be judged without being
 * kept. The last test feeds KeyLine directly, to show that the result does not depend on where
 * reads cut the input.
 */
#include "cli/KeyText.h"
#include "cli/KeySources.h"

#include "CliTestSupport.h"

#include <gtest/gtest.h>

namespace {

// head is passed already cut to eight bytes while length counts the whole line: "secret123" is
// Text("secret12", 9).
KeyText Text(const std::string& head, std::uint64_t length, bool hasZero = false)
{
    KeyText text;
    text.head = head;
    text.length = length;
    text.hasZero = hasZero;
    return text;
}

// The first line of a key file holding content, as the program reads it.
std::optional<KeyText> ReadFrom(const std::string& content)
{
    TempDir dir;
    WriteFile(dir / "key", content);
    const KeyRead read = ReadKeyFile(dir / "key");
    // A KeyRead that holds a string is a failed read. The failure is recorded, and the empty
    // result makes the caller's ASSERT_TRUE stop the test before it looks at a key.
    if (const std::string* why = std::get_if<std::string>(&read)) {
        ADD_FAILURE() << *why;
        return std::nullopt;
    }
    return std::get<KeyText>(read);
}

struct LineCase {
    // Content with a zero byte needs its length given. After "\xBF", text that starts with a
    // letter from a to f stands in a literal of its own, or the letters would be read as part of
    // the hex escape.
    std::string content;
    KeyText expected;
};

class ReadKeyLineCase : public testing::TestWithParam<LineCase>
{};

TEST_P(ReadKeyLineCase, KeepsTheFirstLineWithoutItsEnding)
{
    const std::optional<KeyText> key = ReadFrom(GetParam().content);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->head, GetParam().expected.head);
    EXPECT_EQ(key->length, GetParam().expected.length);
    EXPECT_EQ(key->hasZero, GetParam().expected.hasZero);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ReadKeyLineCase, testing::Values(
    LineCase{"", Text("", 0)},
    LineCase{"\n", Text("", 0)},
    LineCase{"\r\n", Text("", 0)},
    LineCase{"secret12", Text("secret12", 8)},
    LineCase{"secret12\n", Text("secret12", 8)},
    LineCase{"secret12\r\n", Text("secret12", 8)},
    LineCase{"secret12\nline two\n", Text("secret12", 8)},
    LineCase{"abc\r\n", Text("abc", 3)},
    // Only "\r\n" ends a line: a lone "\r" is part of the key.
    LineCase{"abc\r", Text("abc\r", 4)},
    LineCase{"a\rb\n", Text("a\rb", 3)},
    LineCase{"abc\r\r\n", Text("abc\r", 4)},
    LineCase{"secret1\r\n", Text("secret1", 7)},
    LineCase{"secret12\r\n", Text("secret12", 8)},
    LineCase{"secret123\r\n", Text("secret12", 9)},
    LineCase{std::string("ab\0c\n", 5), Text(std::string("ab\0c", 4), 4, true)},
    LineCase{std::string("secret12\0\n", 10), Text("secret12", 9, true)},
    LineCase{std::string("ok\nzero\0\n", 9), Text("ok", 2)},
    // A UTF-8 byte order mark at the start, as Notepad writes it, is no
    // part of the key; anywhere else, or a part of one, is.
    LineCase{"\xEF\xBB\xBFsecret12\r\n", Text("secret12", 8)},
    LineCase{"\xEF\xBB\xBF", Text("", 0)},
    LineCase{"\xEF\xBB\xBF\r\n", Text("", 0)},
    LineCase{"\xEF\xBB\xBF\xEF\xBB\xBF" "ab\n", Text("\xEF\xBB\xBF" "ab", 5)},
    LineCase{"\xEF\xBBsecret\n", Text("\xEF\xBBsecret", 8)},
    LineCase{"\xEF\xBB", Text("\xEF\xBB", 2)},
    LineCase{"\xEF\n", Text("\xEF", 1)},
    LineCase{"ab\xEF\xBB\xBF" "cdefg\n", Text("ab\xEF\xBB\xBF" "cde", 10)}));
// clang-format on

TEST(ReadKeyLine, JudgesALineUpToTheBoundInFullButKeepsEightBytes)
{
    std::string content(kMaxKeyLineLength, 'x');
    // Index 2055, far behind the eight bytes that are kept, so the flag shows that the whole line
    // is looked at. The bound must be larger than this index.
    content[2 * 1024 + 7] = '\0';
    const std::optional<KeyText> key = ReadFrom(content + "\r\nrest");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->head, "xxxxxxxx");
    EXPECT_EQ(key->length, content.size());
    EXPECT_TRUE(key->hasZero);
}

TEST(ReadKeyLine, ALineLongerThanTheBoundIsTooLong)
{
    const std::string full(kMaxKeyLineLength, 'k');
    struct Case {
        std::string content;
        bool tooLong;
    };
    const Case cases[] = {
        {full, false},          {full + "\n", false},
        {full + "\r\n", false}, {full + "\r", true}, // a lone "\r" is part of the line
        {full + "\rx\n", true}, {full + "x", true},
        {full + "x\n", true},   {full + full + full + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.size());
        const std::optional<KeyText> key = ReadFrom(c.content);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->length > kMaxKeyLineLength, c.tooLong) << key->length;
        // Asks for decrypt because encrypt also objects to lengths other than eight.
        const std::optional<std::string> problem = KeyProblem(Command::decrypt, *key);
        EXPECT_EQ(problem.value_or(""), c.tooLong ? "the key file's first line is too long" : "");
    }
}

TEST(ReadKeyFile, SaysWhyAFolderCannotBeRead)
{
    TempDir dir;
    const KeyRead read = ReadKeyFile(dir.Path());
    const std::string* why = std::get_if<std::string>(&read);
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(*why, kFolderAsKeyFileReason);
}

TEST(KeyProblem, EncryptNeedsEightBytesAndNoKeyAZeroByte)
{
    struct Case {
        Command command;
        KeyText key;
        bool usable;
    };
    // The decrypt rows vary length and flag under the same head: 4000 bytes pass, the same with a
    // zero byte do not, and a line of exactly the bound still passes.
    const Case cases[] = {
        {Command::encrypt, Text("secret12", 8), true},
        {Command::encrypt, Text("secret1", 7), false},
        {Command::encrypt, Text("secret12", 9), false},
        {Command::encrypt, Text("", 0), false},
        {Command::encrypt, Text(std::string("secret1\0", 8), 8, true), false},
        {Command::decrypt, Text("", 0), true},
        {Command::decrypt, Text("abc", 3), true},
        {Command::decrypt, Text("secret12", 4000), true},
        {Command::decrypt, Text("secret12", 4000, true), false},
        {Command::decrypt, Text("secret12", kMaxKeyLineLength), true},
        {Command::decrypt, Text("secret12", kMaxKeyLineLength + 1), false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = KeyProblem(c.command, c.key);
        EXPECT_EQ(!problem, c.usable) << c.key.head << " / " << c.key.length;
        // An empty head is skipped because a search for an empty text succeeds everywhere. For the
        // other heads the message must not give away the key.
        if (problem && !c.key.head.empty()) {
            EXPECT_EQ(problem->find(c.key.head), std::string::npos);
        }
    }
}

} // namespace

namespace {

// However the reads cut the input, the line is the same: every split of a
// line with "\r\n", and of one past the bound.
TEST(KeyLine, TheSameLineWhereverTheReadsCutIt)
{
    for (const std::string& input :
         {std::string("secret12\r\nnext"), std::string("a\rb\r\r\n"), std::string("\xEF\xBB\xBFkey\r\nx"),
          std::string("\xEF\xBBkey\n"), "\xEF\xBB\xBF" + std::string(kMaxKeyLineLength, 'k') + "\n",
          std::string(kMaxKeyLineLength, 'k') + "\r\n", std::string(kMaxKeyLineLength + 1, 'k') + "\n"}) {
        KeyLine whole;
        whole.Take(input);
        // Both ends are included, so one of the pieces is empty there. "secret12\r\nnext" has 14
        // bytes and so 15 cuts; cut 9 puts "\r" and "\n" into different reads.
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            SCOPED_TRACE(cut);
            KeyLine line;
            // A true result means that no more input is wanted, so the second piece is held back.
            if (!line.Take(std::string_view(input).substr(0, cut)))
                line.Take(std::string_view(input).substr(cut));
            EXPECT_EQ(line.Text(), whole.Text());
        }
    }
}

} // namespace
