/*
 * Checks how ParseArguments() turns the command line's words, without the program name, into one
 * of four results: a run request, a usage error, a help request or a version request. Two
 * parameterised suites hold tables of accepted and refused lines, and plain tests cover --jobs,
 * --recursive, --help and --version. The cases pin down reading from left to right: the command
 * comes first, options and files may mix after it, and "--" makes the rest files. Each test first
 * checks which result it got and then looks into it.
 */
#include "cli/Arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// One accepted command line and the request it must give; every row becomes a test of its own
// through ParseRun.
struct ParseCase {
    // The views point at string literals, which live as long as the program, so a case can be
    // copied and kept by the test framework.
    std::vector<std::string_view> args;
    Command command;
    // Empty when no key file was named, which differs from any name given, even "-" or "--".
    std::optional<std::string> keyFile;
    bool verbose;
    std::vector<std::string_view> files;
};

class ParseRun : public testing::TestWithParam<ParseCase>
{};

TEST_P(ParseRun, ReadsCommandOptionsAndFiles)
{
    const ParseCase& c = GetParam();
    const ParsedArguments parsed = ParseArguments(c.args);
    // get_if gives null when the result is another kind, such as a UsageError, so the ASSERT below
    // must come before the first use of request.
    const RunRequest* request = std::get_if<RunRequest>(&parsed);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->command, c.command);
    // The value is the rest of the bundle if there is one, otherwise the next argument: "-vkk"
    // sets verbose and gives "k", while "-vk" takes the "k" that follows. With "=", only the first
    // one splits, so "--key-file=k=1" gives "k=1". When the option is repeated, the last one
    // counts: x, then y gives "y".
    EXPECT_EQ(request->keyFile, c.keyFile);
    EXPECT_EQ(request->verbose, c.verbose);
    // Compares the order as well: "b", "-k", "k", "a" must leave b before a, with the key file's
    // name taken out.
    EXPECT_EQ(request->files, c.files);
}

using F = std::vector<std::string_view>;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ParseRun, testing::Values(
    ParseCase{{"encrypt", "a"}, Command::encrypt, {}, false, F{"a"}},
    ParseCase{{"decrypt", "-v", "a", "b"}, Command::decrypt, {}, true, F{"a", "b"}},
    // Options anywhere after the command, files keep their order.
    ParseCase{{"encrypt", "b", "-k", "k", "a", "--verbose"}, Command::encrypt, "k", true, F{"b", "a"}},
    ParseCase{{"encrypt", "--key-file", "k", "a"}, Command::encrypt, "k", false, F{"a"}},
    ParseCase{{"encrypt", "--key-file=k=1", "a"}, Command::encrypt, "k=1", false, F{"a"}},
    ParseCase{{"encrypt", "-kk", "a"}, Command::encrypt, "k", false, F{"a"}},
    ParseCase{{"encrypt", "-vkk", "a"}, Command::encrypt, "k", true, F{"a"}},
    ParseCase{{"encrypt", "-vk", "k", "a"}, Command::encrypt, "k", true, F{"a"}},
    // The value of -k is the next argument, whatever it looks like.
    ParseCase{{"encrypt", "-k", "-v", "a"}, Command::encrypt, "-v", false, F{"a"}},
    ParseCase{{"encrypt", "-k", "--", "a"}, Command::encrypt, "--", false, F{"a"}},
    ParseCase{{"decrypt", "-k", "-", "a"}, Command::decrypt, "-", false, F{"a"}},
    ParseCase{{"decrypt", "-k", "x", "-k", "y", "a"}, Command::decrypt, "y", false, F{"a"}},
    // "-" is a file; after "--" everything is.
    ParseCase{{"decrypt", "-"}, Command::decrypt, {}, false, F{"-"}},
    ParseCase{{"decrypt", "--", "-v", "--", "-k", "x", "--help"}, Command::decrypt, {}, false,
              F{"-v", "--", "-k", "x", "--help"}}));
// clang-format on

struct ErrorCase {
    std::vector<std::string_view> args;
    // The whole message, compared letter for letter, so a change of wording in the parser needs
    // the same change here.
    std::string message;
};

class ParseError : public testing::TestWithParam<ErrorCase>
{};

TEST_P(ParseError, NamesTheProblemAndHintsAtHelp)
{
    const ParsedArguments parsed = ParseArguments(GetParam().args);
    const UsageError* error = std::get_if<UsageError>(&parsed);
    ASSERT_NE(error, nullptr);
    // An option is named as it was spelled, but without its value or its bundle: "--jobs=0" is
    // reported as '--jobs' and "-vq" as '-q'. An option standing before the command is quoted
    // whole, as in '--key-file=k'.
    EXPECT_EQ(error->message, GetParam().message);
    // Expected for each error in the table, from a missing command to a missing file.
    EXPECT_TRUE(error->showHint);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ParseError, testing::Values(
    ErrorCase{{}, "missing command: encrypt or decrypt"},
    ErrorCase{{""}, "unknown command '': use encrypt or decrypt"},
    ErrorCase{{"Encrypt", "a"}, "unknown command 'Encrypt': use encrypt or decrypt"},
    ErrorCase{{"-"}, "unknown command '-': use encrypt or decrypt"},
    ErrorCase{{"-v", "encrypt", "a"}, "missing command: the command (encrypt or decrypt) comes before '-v'"},
    ErrorCase{{"--key-file=k", "encrypt", "a"},
              "missing command: the command (encrypt or decrypt) comes before '--key-file=k'"},
    ErrorCase{{"--bogus"}, "unknown option '--bogus'"},
    ErrorCase{{"-h"}, "unknown option '-h'"},
    ErrorCase{{"encrypt", "--key", "k", "a"}, "unknown option '--key'"},
    ErrorCase{{"encrypt", "-k"}, "option '-k' needs a file name"},
    ErrorCase{{"encrypt", "a", "-vk"}, "option '-k' needs a file name"},
    ErrorCase{{"encrypt", "a", "--key-file"}, "option '--key-file' needs a file name"},
    ErrorCase{{"encrypt", "-k", "", "a"}, "option '-k' needs a file name"},
    ErrorCase{{"encrypt", "--help=x"}, "option '--help' takes no value"},
    ErrorCase{{"encrypt", "-vq", "a"}, "unknown option '-q'"},
    ErrorCase{{"encrypt", "a", "--jobs"}, "option '--jobs' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "--jobs=0", "a"}, "option '--jobs' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "--jobs", "257", "a"}, "option '--jobs' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "--jobs=", "a"}, "option '--jobs' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "-j", "4x", "a"}, "option '-j' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "-j-1", "a"}, "option '-j' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "-j", "+4", "a"}, "option '-j' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "-vj", "1000", "a"}, "option '-j' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "a", "-j"}, "option '-j' needs a number from 1 to 256"},
    ErrorCase{{"encrypt", "--recursive=yes", "a"}, "option '--recursive' takes no value"},
    ErrorCase{{"encrypt"}, "no file given"},
    ErrorCase{{"decrypt", "-v", "-k", "k", "--"}, "no file given"}));
// clang-format on

// How many files at once: left to the program (0) unless given; the value
// of -j is the next argument or the rest of the bundle.
TEST(ParseArguments, JobsTakesAWholeNumber)
{
    struct JobsCase {
        std::vector<std::string_view> args;
        // 0 can stand for "not given" because the parser refuses it as a value: "--jobs=0" is an
        // error, and 1 to 256 are accepted.
        unsigned jobs;
        bool verbose;
        std::vector<std::string_view> files;
    };
    // In "-vj8" the v sets verbose and j takes the rest, 8; in "-vj", "256" nothing is left after
    // j, so the next argument is its value. "-j2" followed by "-j", "3" gives 3, as the last one
    // counts. After "--" the word "-j2" is a file and jobs stays 0.
    for (const JobsCase& c : {JobsCase{{"encrypt", "a"}, 0, false, {"a"}},
                              JobsCase{{"encrypt", "--jobs", "4", "a"}, 4, false, {"a"}},
                              JobsCase{{"decrypt", "a", "--jobs=16", "b"}, 16, false, {"a", "b"}},
                              JobsCase{{"encrypt", "-j", "1", "a"}, 1, false, {"a"}},
                              JobsCase{{"encrypt", "-vj8", "a"}, 8, true, {"a"}},
                              JobsCase{{"encrypt", "-vj", "256", "a"}, 256, true, {"a"}},
                              JobsCase{{"encrypt", "-j2", "-j", "3", "a"}, 3, false, {"a"}},
                              JobsCase{{"encrypt", "--", "-j2", "a"}, 0, false, {"-j2", "a"}}}) {
        const ParsedArguments parsed = ParseArguments(c.args);
        const RunRequest* request = std::get_if<RunRequest>(&parsed);
        // The second argument labels a failed case, so each row needs at least two arguments.
        ASSERT_NE(request, nullptr) << c.args[1];
        EXPECT_EQ(request->jobs, c.jobs) << c.args[1];
        EXPECT_EQ(request->verbose, c.verbose) << c.args[1];
        EXPECT_EQ(request->files, c.files) << c.args[1];
    }
}

// A folder named is walked only when asked for, by either spelling, bundled
// or not, anywhere before "--".
TEST(ParseArguments, RecursiveIsAsked)
{
    struct RecursiveCase {
        std::vector<std::string_view> args;
        bool recursive;
        std::vector<std::string_view> files;
    };
    // In "-rvk", "key", "a" the r and v are switches and k takes the next argument, so "a" is the
    // one file left.
    for (const RecursiveCase& c :
         {RecursiveCase{{"encrypt", "a"}, false, {"a"}}, RecursiveCase{{"encrypt", "-r", "a"}, true, {"a"}},
          RecursiveCase{{"decrypt", "a", "--recursive"}, true, {"a"}},
          RecursiveCase{{"encrypt", "-rvk", "key", "a"}, true, {"a"}},
          RecursiveCase{{"encrypt", "--", "-r"}, false, {"-r"}}}) {
        const ParsedArguments parsed = ParseArguments(c.args);
        const RunRequest* request = std::get_if<RunRequest>(&parsed);
        ASSERT_NE(request, nullptr) << c.args[1];
        EXPECT_EQ(request->recursive, c.recursive) << c.args[1];
        EXPECT_EQ(request->files, c.files) << c.args[1];
    }
}

TEST(ParseArguments, HelpAndVersionWinOverWhatFollows)
{
    // Neither request needs a command or a file, and reading stops there: the "--bogus" after
    // "--help" would be an error by itself but goes unnoticed.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseArguments({"--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseArguments({"--help", "--bogus"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseArguments({"encrypt", "--help"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(ParseArguments({"--version"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(ParseArguments({"decrypt", "-v", "--version", "a"})));
    // ...but not over an error met before them, nor after "--".
    EXPECT_TRUE(std::holds_alternative<UsageError>(ParseArguments({"encrypt", "--bogus", "--help"})));
    // Here "--help" is a file name, so the list of files is not empty and the line is an ordinary
    // run.
    EXPECT_TRUE(std::holds_alternative<RunRequest>(ParseArguments({"encrypt", "--", "--help"})));
}

} // namespace
