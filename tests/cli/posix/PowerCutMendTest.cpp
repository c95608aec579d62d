// Power cuts in the middle of batches, then the next start of quorvel-cli:
// the journal, on the same loop image as the files (so that the cut takes
// it too), lets that start put every file right, and each one is then plain
// or locked, as reported, none with bytes to spare. As root with loop
// devices; skipped, with the reason, elsewhere.
//
// QUORVEL_POWER_CUT_SEED repeats the random sizes, contents and moments of a
// run (each test prints its seed).
#include "FileStates.h"
#include "PowerCutFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a file holds where a change shows, for a state the test cannot name:
// its length, its first 16 and last 16 bytes, beside the plain file's.
std::string Bytes(const std::string& found, const std::string& plain, const std::string& key)
{
    const auto hex = [](std::string_view bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (const unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    const auto ends = [&](const std::string& bytes) {
        const std::string_view all = bytes;
        return std::to_string(bytes.size()) + " bytes, first " + hex(all.substr(0, 16)) + ", last "
            + hex(all.substr(bytes.size() > 16 ? bytes.size() - 16 : 0));
    };
    return "found:  " + ends(found) + "\nplain:  " + ends(plain) + "\nlocked: " + ends(Locked(plain, key));
}

const std::string kKey = "Mend4Key";
constexpr int kFiles = 400;

// quorvel-cli with args in folder, its journal in state, its output into
// files outside the image (so that they outlive the cut).
pid_t StartCli(const std::vector<std::string>& given, const std::string& folder, const std::string& state,
               const std::string& out, const std::string& err)
{
    std::vector<std::string> args = {QUORVEL_CLI_PATH};
    args.insert(args.end(), given.begin(), given.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0
            || ::chdir(folder.c_str()) != 0)
            _exit(126);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The files the whole lines of out name as done with word (a line cut short
// is none).
std::set<std::string> Reported(const std::string& out, const std::string& word)
{
    std::set<std::string> names;
    std::istringstream lines(out.substr(0, out.rfind('\n') + 1));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(word, 0) == 0)
            names.insert(line.substr(word.size()));
    return names;
}

class PowerCutMend : public PowerCutFixture
{
protected:
    TempDir m_outputs; // outside the image
};

TEST_P(PowerCutMend, TheNextStartLeavesEveryFilePlainOrLockedAsReported)
{
    std::mt19937 random(PowerCutSeed());
    const std::string state = m_image->Path() + "/state";
    ::mkdir(state.c_str(), 0700);
    WriteFile(m_image->Path() + "/key", kKey + "\n");
    std::chrono::steady_clock::duration took{};
    int mended = 0;
    for (int round = 0; round < 7; ++round) {
        const bool lock = round % 2 == 0;
        const std::string folder = m_image->Path() + "/round" + std::to_string(round);
        ::mkdir(folder.c_str(), 0755);
        std::vector<std::string> names, plain;
        std::uniform_int_distribution<int> size(8, 9000), byte(0, 255);
        for (int i = 0; i < kFiles; ++i) {
            names.push_back(std::string("f").append(std::to_string(i)));
            std::string bytes(static_cast<std::size_t>(i % 10 == 0 ? 4096 : size(random)), '\0');
            for (char& c : bytes)
                c = static_cast<char>(byte(random));
            plain.push_back(bytes);
            WriteFile(folder + "/" + names.back(), lock ? bytes : Locked(bytes, kKey));
        }
        m_image->Sync();

        std::vector<std::string> args = {lock ? "encrypt" : "decrypt", "-v", "-k", "../key"};
        if (!GetParam().jobs.empty())
            args.insert(args.end(), {"--jobs", GetParam().jobs});
        args.push_back("--");
        args.insert(args.end(), names.begin(), names.end());
        const std::string out = m_outputs / "out";
        const std::string err = m_outputs / "err";
        const auto started = std::chrono::steady_clock::now();
        const pid_t cli = StartCli(args, folder, state, out, err);
        const std::string word = lock ? "encrypted " : "decrypted ";
        std::set<std::string> reported;
        std::ostringstream context;
        context << (lock ? "lock" : "unlock") << ", round " << round;
        if (round == 0) {
            // A whole batch first: how long one takes.
            WaitFor(cli);
            took = std::chrono::steady_clock::now() - started;
            reported = Reported(ReadFile(out), word);
            context << ", not cut";
        } else {
            const auto after = std::chrono::microseconds(
                std::uniform_int_distribution<
                    long long>(0,
                               std::chrono::duration_cast<std::chrono::microseconds>(took).count())(random));
            std::this_thread::sleep_until(started + after);
            CutWhileRunning(*m_image, cli, [&] { reported = Reported(ReadFile(out), word); });
            m_image->Remount();
            context << ", cut " << std::chrono::duration_cast<std::chrono::milliseconds>(after).count()
                    << " ms into it";
        }

        // The next start.
        const pid_t next =
            StartCli({"--version"}, folder, state, m_outputs / "next.out", m_outputs / "next.err");
        const int status = WaitFor(next);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(m_outputs / "next.err");
        const std::string said = ReadFile(m_outputs / "next.err");
        for (std::size_t at = said.find("an interrupted"); at != std::string::npos;
             at = said.find("an interrupted", at + 1))
            ++mended;
        EXPECT_EQ(said.find("left alone"), std::string::npos) << context.str() << ":\n" << said;
        EXPECT_TRUE(std::filesystem::is_empty(state + "/Tarnwell")) << context.str() << ": a journal is left";

        std::map<std::string, int> found;
        for (int i = 0; i < kFiles; ++i) {
            const FoundState is = ClassifyFile(ReadFile(folder + "/" + names[i]), plain[i], kKey);
            ++found[Describe(is)];
            const bool ok = is.state == FileState::plain || is.state == FileState::locked;
            EXPECT_TRUE(ok) << context.str() << ": " << names[i] << " is " << Describe(is) << "\n"
                            << Bytes(ReadFile(folder + "/" + names[i]), plain[i], kKey);
            if (reported.count(names[i]) != 0) {
                EXPECT_EQ(is.state, lock ? FileState::locked : FileState::plain)
                    << context.str() << ": " << names[i] << " was reported done";
            }
        }
        std::cout << context.str() << " (" << reported.size() << " reported):";
        for (const auto& [what, count] : found)
            std::cout << " " << count << " " << what;
        std::cout << "\n";
    }
    std::cout << "files put right at the next start: " << mended << "\n";
}

INSTANTIATE_TEST_SUITE_P(LoopImages, PowerCutMend,
                         testing::Values(PowerCutCase{"ext4", "1"}, PowerCutCase{"ext4", ""},
                                         PowerCutCase{"xfs", "1"}, PowerCutCase{"xfs", ""}),
                         PowerCutCaseName);

} // namespace
