// The journal of a batch with the real quorvel-cli: it holds no key; a
// second quorvel-cli never mends the batch of one still running; a batch
// whose journal cannot be written still runs and says so once; and storms of
// SIGKILL at random moments, after each of which the next start of
// quorvel-cli leaves every file plain or locked, none with bytes to spare.

#include "CliTestSupport.h"
#include "posix/CliArgv.h"

#include "core/Journal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kKey = "QzKeY#9!";

std::string StateFolder()
{
    return std::string(std::getenv("XDG_STATE_HOME")) + "/Tarnwell";
}

std::vector<std::string> Journals()
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(StateFolder(), error))
        found.push_back(entry.path().string());
    return found;
}

std::string Plain(std::size_t i)
{
    // Distinct starts, none of them the key's bytes.
    return std::string("file").append(std::to_string(1000 + i))
        + Pattern(4096, static_cast<char>('a' + i % 20));
}

std::string LockedForm(const std::string& plain)
{
    return Locked(plain, kKey);
}

// quorvel-cli COMMAND -v -k key FILES... started in dir, its standard output
// in a file, so that it never waits on a reader.
class Started
{
public:
    Started(const TempDir& dir, const std::string& command, const std::vector<std::string>& names,
            std::vector<std::string> options = {})
        : m_dir(dir)
    {
        std::vector<std::string> args = {command, "-v", "-k", "key"};
        args.insert(args.end(), options.begin(), options.end());
        args.emplace_back("--");
        args.insert(args.end(), names.begin(), names.end());
        m_pid = StartBuiltCli(args, dir.Path(), dir / "stdout", dir / "stderr");
    }
    ~Started()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    // Waits for the end; its wait status.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }
    void Kill() { kill(m_pid, SIGKILL), Wait(); }
    // The files it said it did ("encrypted NAME").
    std::set<std::string> Reported(const std::string& word) const
    {
        std::set<std::string> done;
        const std::string out = ReadFile(m_dir / "stdout");
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            if (end == std::string::npos)
                break; // a line the kill cut
            const std::string line = out.substr(at, end - at);
            if (line.rfind(word + " ", 0) == 0)
                done.insert(line.substr(word.size() + 1));
            at = end + 1;
        }
        return done;
    }

private:
    const TempDir& m_dir;
    pid_t m_pid = -1;
};

class CliJournal : public ::testing::Test
{
protected:
    void SetUp() override { WriteFile(m_dir / "key", kKey + "\n"); }
    std::vector<std::string> MakeFiles(std::size_t count)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back(std::string("f").append(std::to_string(i)));
            WriteFile(m_dir / names.back(), Plain(i));
        }
        return names;
    }
    // Waits until the running batch has written its journal's first records.
    static bool JournalAppears()
    {
        for (int i = 0; i < 5000; ++i) {
            const std::vector<std::string> journals = Journals();
            if (!journals.empty() && FileSize(journals.front()) > kJournalHeaderSize)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    TempDir m_dir;
};

TEST_F(CliJournal, HoldsNoKeyAndASecondInstanceLeavesTheRunningBatchAlone)
{
    const std::vector<std::string> names = MakeFiles(3000);
    for (const std::string command : {"encrypt", "decrypt"}) {
        SCOPED_TRACE(command);
        Started batch(m_dir, command, names);
        ASSERT_TRUE(JournalAppears());
        // Stopped in the middle of its files, maybe of one: its journal lists
        // files it has not finished, some perhaps half done.
        kill(batch.Pid(), SIGSTOP);
        const std::vector<std::string> journals = Journals();
        ASSERT_EQ(journals.size(), 1u);
        const std::string bytes = ReadFile(journals.front());
        EXPECT_EQ(bytes.find(kKey), std::string::npos) << "the journal holds the key";
        EXPECT_EQ(bytes.find(kKey.substr(0, 4)), std::string::npos);
        const std::vector<JournalRecord> records = DecodeJournal(bytes);
        ASSERT_FALSE(records.empty());
        for (const JournalRecord& record : records) {
            EXPECT_EQ(record.operation,
                      command == std::string("encrypt") ? JournalOperation::lock : JournalOperation::unlock);
            EXPECT_EQ(record.path.rfind(m_dir.Path() + "/f", 0), 0u) << record.path;
        }

        // Another quorvel-cli starts meanwhile: the journal is held, so it
        // mends nothing of it.
        const Outcome other = RunBuiltCli({"--version"}, m_dir.Path());
        EXPECT_EQ(other.status, 0);
        EXPECT_EQ(other.err, "");
        const Outcome mend = RunBuiltCli({"mend", "--dry-run"}, m_dir.Path());
        EXPECT_EQ(mend.err, "");
        EXPECT_EQ(Journals(), journals);

        kill(batch.Pid(), SIGCONT);
        const int status = batch.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(m_dir / "stderr");
        EXPECT_EQ(ReadFile(m_dir / "stderr"), "");
        EXPECT_TRUE(Journals().empty()) << "the journal goes with its batch";
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string expected = command == std::string("encrypt") ? LockedForm(Plain(i)) : Plain(i);
            if (ReadFile(m_dir / names[i]) != expected) {
                ADD_FAILURE() << names[i] << " is not as the batch left it";
                break;
            }
        }
    }
}

TEST_F(CliJournal, AJournalThatCannotBeWrittenSaysSoOnceAndTheBatchRuns)
{
    const std::vector<std::string> names = MakeFiles(600);
    WriteFile(m_dir / "not-a-folder", "a file where the state folder would go");
    const std::string state = m_dir / "not-a-folder";
    std::vector<std::string> args = {"encrypt", "-k", "key", "--jobs", "1"};
    for (const std::string jobs : {"1", "8"}) {
        args[4] = jobs;
        std::vector<std::string> all = args;
        all.insert(all.end(), names.begin(), names.end());
        const Outcome run =
            RunBuiltCli(all, m_dir.Path(), std::nullopt, [&] { setenv("XDG_STATE_HOME", state.c_str(), 1); });
        EXPECT_EQ(run.status, 0);
        const std::string line = "quorvel-cli: the journal of this batch cannot be written (";
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find(line, 1), std::string::npos) << "said more than once: " << run.err;
        EXPECT_NE(run.err.find("its files cannot be put right automatically\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(m_dir / names.back()),
                  jobs == std::string("1") ? LockedForm(Plain(599)) : Plain(599));
        args[0] = "decrypt";
    }
}

// Kills at random moments: after each, the next start of quorvel-cli mends
// what the kill left, and every file is plain or locked once, as reported.
void Storm(const TempDir& dir, const std::vector<std::string>& names, const std::vector<std::string>& options,
           unsigned seed, unsigned longestWaitUs)
{
    std::mt19937 random(seed);
    std::vector<int> layers(names.size(), 0);
    int mended = 0;
    for (int round = 0; round < 16; ++round) {
        const bool lock = round % 2 == 0;
        std::vector<std::string> chosen;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (layers[i] == (lock ? 0 : 1))
                chosen.push_back(names[i]);
        if (chosen.empty())
            continue;
        std::set<std::string> reported;
        {
            Started batch(dir, lock ? "encrypt" : "decrypt", chosen, options);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % longestWaitUs));
            batch.Kill();
            reported = batch.Reported(lock ? "encrypted" : "decrypted");
        }
        const Outcome next = RunBuiltCli({"--version"}, dir.Path());
        ASSERT_EQ(next.status, 0);
        for (std::size_t at = next.err.find("an interrupted"); at != std::string::npos;
             at = next.err.find("an interrupted", at + 1))
            ++mended;
        EXPECT_EQ(next.err.find("left alone"), std::string::npos) << next.err;
        EXPECT_TRUE(Journals().empty());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string now = ReadFile(dir / names[i]);
            if (now == Plain(i)) {
                layers[i] = 0;
            } else if (now == LockedForm(Plain(i))) {
                layers[i] = 1;
            } else {
                ADD_FAILURE() << "round " << round << ": " << names[i] << " is neither plain nor locked ("
                              << now.size() << " bytes)";
                return;
            }
            if (reported.count(names[i]) != 0) {
                EXPECT_EQ(layers[i], lock ? 1 : 0) << names[i] << " was reported done";
            }
        }
    }
    // Not a figure to meet: that the storm hit files in flight at all.
    ::testing::Test::RecordProperty("mended", mended);
    std::printf("files in flight mended: %d\n", mended);
}

TEST_F(CliJournal, SigkillStormOneFileAfterAnother)
{
    // Each file waits for the disk three times (the journal, two steps).
    Storm(m_dir, MakeFiles(400), {"--jobs", "1"}, 1, 200000);
}

TEST_F(CliJournal, SigkillStormSeveralFilesAtOnce)
{
    Storm(m_dir, MakeFiles(400), {}, 2, 60000);
}

TEST_F(CliJournal, MendOnRequest)
{
    const std::vector<std::string> names = MakeFiles(2);
    WriteFile(m_dir / "cut", Plain(0) + Plain(0).substr(0, 8));
    WriteFile(m_dir / "zeros", Plain(1) + std::string(8, '\0'));
    Outcome dry = RunBuiltCli({"mend", "--dry-run", "cut", "zeros", "f0"}, m_dir.Path());
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.out, "f0: nothing to mend\n");
    EXPECT_NE(dry.err.find("quorvel-cli: cut: its last 8 bytes would be cut: they repeat its first 8"),
              std::string::npos)
        << dry.err;
    EXPECT_NE(dry.err.find("quorvel-cli: zeros: left alone: it ends in 8 zero bytes"), std::string::npos)
        << dry.err;
    EXPECT_EQ(FileSize(m_dir / "cut"), Plain(0).size() + 8);
    const Outcome real = RunBuiltCli({"mend", "cut"}, m_dir.Path());
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(ReadFile(m_dir / "cut"), Plain(0));
    EXPECT_EQ(RunBuiltCli({"mend", "-k", "key", "cut"}, m_dir.Path()).status, 2);
}

} // namespace
