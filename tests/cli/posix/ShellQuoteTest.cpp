// Names that could break a message's line or drive the terminal are shown in
// the shell's $'...' form; every other name as it is.
#include "cli/ShellQuote.h"
#include "cli/Usage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct QuoteCase {
    std::string name;
    std::string shown; // by the messages: as it is, or escaped
};

TEST(ShellQuote, ShowsOrdinaryNamesAsTheyAreAndEscapesTheRest)
{
    // clang-format off
    const QuoteCase cases[] = {
        {"movie.mp4", "movie.mp4"},
        {"", ""},
        {"My Films/holiday 2024 (final).mkv", "My Films/holiday 2024 (final).mkv"},
        {"it's a \"film\" \\ $HOME `x` *?", "it's a \"film\" \\ $HOME `x` *?"},
        {"caf\xC3\xA9 \xE6\x98\xA0\xE7\x94\xBB \xF0\x9F\x8E\xAC.mp4", "caf\xC3\xA9 \xE6\x98\xA0\xE7\x94\xBB \xF0\x9F\x8E\xAC.mp4"},
        {"\xC2\xA0nbsp \xEF\xBF\xBD", "\xC2\xA0nbsp \xEF\xBF\xBD"}, // U+00A0 and U+FFFD are printable
        // control characters: C0, DEL, C1
        {"a\nb", "$'a\\nb'"},
        {"x: Invalid key\nquorvel-cli: y", "$'x: Invalid key\\nquorvel-cli: y'"},
        {"\a\b\t\n\v\f\r", "$'\\a\\b\\t\\n\\v\\f\\r'"},
        {"\x1B[31mred\x1B[0m", "$'\\033[31mred\\033[0m'"},
        {std::string("nul\0x", 5), "$'nul\\000x'"},
        {"\x01\x1F\x7F", "$'\\001\\037\\177'"},
        {"\xC2\x9B" "1m", "$'\\302\\2331m'"}, // U+009B, the one-byte CSI
        {"\xC2\x80\xC2\x9F", "$'\\302\\200\\302\\237'"},
        // format characters that can disguise a name: by their numbers
        {"clip\xE2\x80\xAEvkm.mp4", "$'clip\\u202evkm.mp4'"},    // U+202E, right-to-left override
        {"\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9", "$'\\u202a\\u2066\\u2069'"}, // embedding, isolates
        {"a\xE2\x80\x8B" "b\xE2\x80\x8F", "$'a\\u200bb\\u200f'"},       // zero width space, RLM
        {"\xEF\xBB\xBF" "bom", "$'\\ufeffbom'"},                     // U+FEFF
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "$'a\\u2028b\\u2029'"},       // line and paragraph separators
        {"\xE2\x80\x8A\xE2\x80\xAF", "\xE2\x80\x8A\xE2\x80\xAF"}, // U+200A and U+202F, spaces that show
        // invalid UTF-8: each stray byte in octal, the valid rest as it is
        {"e\xFFg", "$'e\\377g'"},
        {"\xC3", "$'\\303'"},                        // cut short
        {"\xC3(", "$'\\303('"},                      // not followed by a continuation byte
        {"\x80x", "$'\\200x'"},                      // a lone continuation byte
        {"\xC0\xAF", "$'\\300\\257'"},               // an overlong "/"
        {"\xE0\x80\xAF", "$'\\340\\200\\257'"},      // another
        {"\xED\xA0\x80", "$'\\355\\240\\200'"},      // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "$'\\364\\220\\200\\200'"}, // past U+10FFFF
        {"\xF5\x80\x80\x80", "$'\\365\\200\\200\\200'"},
        {"caf\xC3\xA9\xFF", "$'caf\xC3\xA9\\377'"},
        // format characters, which show nothing themselves but can turn a
        // name round or hide part of it: by their code, as the shell writes them
        {"clip\xE2\x80\xAE" "4pm.exe", "$'clip\\u202e4pm.exe'"},  // U+202E, right-to-left override
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "$'\\u202a\\u202b\\u202c\\u202d'"},
        {"\xE2\x81\xA6x\xE2\x81\xA7y\xE2\x81\xA8z\xE2\x81\xA9", "$'\\u2066x\\u2067y\\u2068z\\u2069'"},
        {"a\xE2\x80\x8B" "b\xE2\x80\x8C" "c\xE2\x80\x8D" "d\xE2\x80\x8E" "e\xE2\x80\x8F", "$'a\\u200bb\\u200cc\\u200dd\\u200ee\\u200f'"},
        {"\xEF\xBB\xBF" "bom.mp4", "$'\\ufeffbom.mp4'"},
        {"line\xE2\x80\xA8" "para\xE2\x80\xA9", "$'line\\u2028para\\u2029'"},
        {"it's\xE2\x80\xAE\n", "$'it\\'s\\u202e\\n'"},
        // their neighbours show as they are: a hair space, U+2030, U+2065
        {"a\xE2\x80\x8A" "b\xE2\x80\xB0\xE2\x81\xA5", "a\xE2\x80\x8A" "b\xE2\x80\xB0\xE2\x81\xA5"},
        // quotes and backslashes inside an escaped name
        {"it's\n", "$'it\\'s\\n'"},
        {"back\\slash\t", "$'back\\\\slash\\t'"},
    };
    // clang-format on
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(ShellEscaped(c.name));
        const bool plain = c.name == c.shown;
        EXPECT_EQ(ShowsAsItIs(c.name), plain);
        if (plain) {
            EXPECT_EQ(Quoted(c.name), "'" + c.name + "'");
        } else {
            EXPECT_EQ(ShellEscaped(c.name), c.shown);
            EXPECT_EQ(Quoted(c.name), c.shown);
        }
        EXPECT_TRUE(ShowsAsItIs(c.shown)) << "what is shown must itself be printable";
        EXPECT_EQ(c.shown.find('\n'), std::string::npos);
    }
}

// What bash's printf prints of its argument, given as shell text.
std::string PrintedByTheShell(const std::string& argument)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::dup2(fds[1], STDOUT_FILENO) < 0)
            ::_exit(126);
        const std::string script = "printf %s " + argument;
        // A UTF-8 locale, as at the user's terminal: the shell writes "\\u202e" as that character.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string printed;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? printed : "(bash failed)";
}

TEST(ShellQuote, TheShellReadsTheEscapedFormBackAsTheSameBytes)
{
    if (::access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "no /bin/bash";
    const std::string names[] = {"a\nb",
                                 "it's\\\x1B[2J",
                                 std::string("\x01\xFF\xC2\x9B z\0", 7),
                                 "\t'\"$`",
                                 "caf\xC3\xA9\r\n7\0018",
                                 "clip\xE2\x80\xAE"
                                 "4pm.exe\xEF\xBB\xBF\xE2\x80\x8B'"};
    for (const std::string& name : names) {
        // bash cannot hold a zero byte in a string: the name up to it.
        const std::string expected = name.substr(0, name.find('\0'));
        EXPECT_EQ(PrintedByTheShell(ShellEscaped(name)), expected) << ShellEscaped(name);
    }
}

} // namespace
