// Two runs of the real quorvel-cli racing over the same files, one file at
// a time and several at once: a file the other run has is refused untouched
// and said to be, every other one is locked whole, and each file ends with
// exactly as many layers as the two runs said they added.
#include "CliTestSupport.h"
#include "posix/CliArgv.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::string kKey = "Race4Key";

// Starts quorvel-cli with args in dir, its output and errors into files
// named after tag.
pid_t Start(const TempDir& dir, const std::vector<std::string>& args, const std::string& tag)
{
    return StartBuiltCli(args, dir.Path(), dir / (tag + ".out"), dir / (tag + ".err"));
}

int ExitStatus(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RacingRuns : public testing::TestWithParam<int>
{};

TEST_P(RacingRuns, NeitherCorruptsAFileOfTheOther)
{
    const std::string jobs = "--jobs=" + std::to_string(GetParam());
    TempDir dir;
    WriteFile(dir / "key", kKey + "\n");
    std::vector<std::string> names;
    std::map<std::string, std::string> contents;
    std::vector<std::string> args = {"encrypt", "-v", "-k", "key", jobs};
    for (int i = 0; i < 400; ++i) {
        names.push_back("clip" + std::to_string(i));
        contents[names.back()] = Pattern(64 + static_cast<std::size_t>(i), static_cast<char>('a' + i % 26));
        WriteFile(dir / names.back(), contents[names.back()]);
        args.push_back(names.back());
    }
    // The second run goes through the files the other way round, so that
    // the two meet in the middle whatever their speed.
    std::vector<std::string> reversed(args.begin(), args.begin() + 5);
    reversed.insert(reversed.end(), names.rbegin(), names.rend());

    const pid_t first = Start(dir, args, "first");
    const pid_t second = Start(dir, reversed, "second");
    const int firstStatus = ExitStatus(first);
    const int secondStatus = ExitStatus(second);

    std::map<std::string, int> layers;
    for (const std::string tag : {"first", "second"}) {
        for (const std::string& line : Lines(ReadFile(dir / (tag + ".out")))) {
            ASSERT_EQ(line.rfind("encrypted ", 0), 0u) << line;
            ++layers[line.substr(10)];
        }
        for (const std::string& line : Lines(ReadFile(dir / (tag + ".err")))) {
            const std::string name = line.substr(13, line.find(':', 13) - 13);
            EXPECT_EQ(line,
                      "quorvel-cli: " + name + ": A sharing violation occurred while accessing the file.")
                << tag;
        }
    }
    EXPECT_EQ(firstStatus, ReadFile(dir / "first.err").empty() ? 0 : 1);
    EXPECT_EQ(secondStatus, ReadFile(dir / "second.err").empty() ? 0 : 1);
    for (const std::string& name : names) {
        std::string expected = contents[name];
        EXPECT_GE(layers[name], 1) << name << " was refused by both runs";
        for (int i = 0; i < layers[name]; ++i)
            expected = Locked(expected, kKey);
        EXPECT_EQ(ReadFile(dir / name), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, RacingRuns, testing::Values(1, 4, 16),
                         [](const auto& info) { return "Jobs" + std::to_string(info.param); });

} // namespace
