// Ctrl-C, a hang-up, SIGTERM and Ctrl-Z sent to the real quorvel-cli in the
// middle of a batch: every file is whole, plain or locked; the files done are
// the ones it said it did; it ends as the signal ends a program, or stops
// holding nothing and goes on when continued. One file at a time and
// several at once (--jobs) alike.
#include "CliTestSupport.h"
#include "posix/CliArgv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string kKey = "Sig9Key!";
const std::string kContent = "0123456789 a video that is long enough";

// kContent locked with kKey.
std::string LockedContent()
{
    return kKey + kContent.substr(8) + kContent.substr(0, 8);
}

// quorvel-cli encrypt -v on count files in dir, in a process group of its
// own, its standard output a pipe this process reads line by line.
class Batch
{
public:
    // jobs: the files at once; ignored: a signal the program's parent has
    // set to be ignored; folderAt: where a folder "d" comes among the files
    // (refused, as no -r is given), if anywhere.
    Batch(const TempDir& dir, int count, int jobs, int ignored = 0, int folderAt = -1)
        : m_dir(dir)
    {
        WriteFile(dir / "key", kKey + "\n");
        std::vector<std::string> args = {"encrypt", "-v", "-k", "key", "--jobs", std::to_string(jobs)};
        for (int i = 0; i < count; ++i) {
            if (i == folderAt) {
                std::filesystem::create_directory(dir / "d");
                args.push_back("d");
            }
            m_names.push_back(std::string("f").append(std::to_string(i)));
            WriteFile(dir / m_names.back(), kContent);
            args.push_back(m_names.back());
        }
        std::vector<std::string> storage;
        std::vector<char*> argv = CliArgv(args, storage);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        const std::string errPath = dir / "stderr";
        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0); // so that Ctrl-Z stops it rather than being discarded
            if (ignored != 0)
                signal(ignored, SIG_IGN);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (dup2(fds[1], 1) < 0 || err < 0 || dup2(err, 2) < 0 || chdir(dir.Path().c_str()) != 0)
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
    }
    ~Batch()
    {
        close(m_out);
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Reads standard output until a whole line has come; false at its end.
    bool ReadLine()
    {
        for (;;) {
            if (m_pending.find('\n') != std::string::npos) {
                const std::size_t end = m_pending.find('\n');
                m_lines.push_back(m_pending.substr(0, end));
                m_pending.erase(0, end + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t got = read(m_out, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            m_pending.append(buffer, static_cast<std::size_t>(got));
        }
    }
    void ReadToEnd()
    {
        while (ReadLine()) {
        }
    }

    // Waits until the program ends or stops; its wait status.
    int Wait()
    {
        int status = 0;
        while (waitpid(m_pid, &status, WUNTRACED) < 0) {
        }
        m_ended = !WIFSTOPPED(status);
        return status;
    }

    pid_t Pid() const { return m_pid; }
    const std::vector<std::string>& Names() const { return m_names; }
    // The names it said it encrypted.
    std::set<std::string> Done() const
    {
        std::set<std::string> done;
        for (const std::string& line : m_lines)
            if (line.rfind("encrypted ", 0) == 0)
                done.insert(line.substr(10));
        return done;
    }
    std::size_t Lines() const { return m_lines.size(); }
    // Whether the lines name the first files, in their order.
    bool InOrder() const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (i >= m_names.size() || m_lines[i] != "encrypted " + m_names[i])
                return false;
        return true;
    }
    std::string Err() const { return ReadFile(m_dir / "stderr"); }

private:
    const TempDir& m_dir;
    std::vector<std::string> m_names;
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ended = false;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

// Whether another program could have the file to itself: nothing of it is
// held (no lease, no flock).
bool Free(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = fcntl(fd, F_SETLEASE, F_WRLCK) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

// The files at once: one at a time, and several.
constexpr int kJobs[] = {1, 4, 16};

std::string JobsName(int jobs)
{
    return "Jobs" + std::to_string(jobs);
}

class EndingSignal : public testing::TestWithParam<std::tuple<int, int>>
{};

TEST_P(EndingSignal, EndsTheBatchAfterAWholeFileAndSaysSo)
{
    const auto [signal, jobs] = GetParam();
    TempDir dir;
    Batch batch(dir, 2000, jobs);
    ASSERT_TRUE(batch.ReadLine());
    kill(batch.Pid(), signal);
    batch.ReadToEnd();
    const int status = batch.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);

    const std::set<std::string> done = batch.Done();
    EXPECT_EQ(done.size(), batch.Lines()) << "a line other than a file done";
    EXPECT_TRUE(batch.InOrder()) << "the files done are said in their order";
    std::size_t lastDone = 0;
    for (std::size_t i = 0; i < batch.Names().size(); ++i) {
        const std::string& name = batch.Names()[i];
        const bool locked = done.count(name) != 0;
        EXPECT_EQ(ReadFile(dir / name), locked ? LockedContent() : kContent) << name;
        if (locked)
            lastDone = i;
    }
    ASSERT_LT(done.size(), batch.Names().size()) << "the signal came too late to test anything";
    EXPECT_EQ(lastDone + 1, done.size()) << "the files done are the first ones";
    EXPECT_EQ(batch.Err(),
              "quorvel-cli: " + batch.Names()[lastDone] + ": interrupted; the "
                  + std::to_string(batch.Names().size() - done.size())
                  + " files after it were left as they were\n");
}

// A folder refused among the files splits the run in two: an end in the
// first part counts the files after the folder among those left alone, and
// the refusal, never reached, is not said.
TEST(EndingSignalBeforeARefusal, CountsTheFilesAfterTheRefusalAsLeftAlone)
{
    for (const int jobs : kJobs) {
        TempDir dir;
        Batch batch(dir, 2000, jobs, 0, 1900);
        ASSERT_TRUE(batch.ReadLine());
        kill(batch.Pid(), SIGTERM);
        batch.ReadToEnd();
        const int status = batch.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        const std::set<std::string> done = batch.Done();
        ASSERT_LT(done.size(), 1900u) << "the signal came too late to test anything";
        EXPECT_TRUE(batch.InOrder());
        EXPECT_EQ(ReadFile(dir / batch.Names().back()), kContent);
        EXPECT_EQ(batch.Err(),
                  "quorvel-cli: " + batch.Names()[done.size() - 1] + ": interrupted; the "
                      + std::to_string(batch.Names().size() - done.size())
                      + " files after it were left as they were\n")
            << JobsName(jobs);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         testing::Combine(testing::Values(SIGINT, SIGTERM, SIGHUP), testing::ValuesIn(kJobs)),
                         [](const auto& info) {
                             return std::string(sigabbrev_np(std::get<0>(info.param))) + "_"
                                 + JobsName(std::get<1>(info.param));
                         });

class SignalDuringBatch : public testing::TestWithParam<int>
{};

INSTANTIATE_TEST_SUITE_P(Jobs, SignalDuringBatch, testing::ValuesIn(kJobs),
                         [](const auto& info) { return JobsName(info.param); });

TEST_P(SignalDuringBatch, StopsBetweenFilesHoldingNothingAndGoesOnWhenContinued)
{
    TempDir dir;
    Batch batch(dir, 2000, GetParam());
    ASSERT_TRUE(batch.ReadLine());
    kill(batch.Pid(), SIGTSTP);
    const int status = batch.Wait();
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    // Stopped after a file: the ones before it locked, the rest plain, and
    // none held, least of all the last one done and the next.
    std::size_t plainSeen = 0;
    for (const std::string& name : batch.Names()) {
        const std::string content = ReadFile(dir / name);
        if (plainSeen == 0) {
            EXPECT_TRUE(content == kContent || content == LockedContent()) << name;
        } else {
            EXPECT_EQ(content, kContent) << name;
        }
        if (content == kContent)
            ++plainSeen;
        if (plainSeen < 3) {
            EXPECT_TRUE(Free(dir / name)) << name << " is held while the program is stopped";
        }
    }
    EXPECT_GT(plainSeen, 0u) << "the stop came too late to test anything";
    kill(batch.Pid(), SIGCONT);
    batch.ReadToEnd();
    const int end = batch.Wait();
    ASSERT_TRUE(WIFEXITED(end)) << "status " << end;
    EXPECT_EQ(WEXITSTATUS(end), 0);
    EXPECT_EQ(batch.Done().size(), batch.Names().size());
    EXPECT_TRUE(batch.InOrder());
    for (const std::string& name : batch.Names())
        EXPECT_EQ(ReadFile(dir / name), LockedContent()) << name;
    EXPECT_EQ(batch.Err(), "");
}

// Ctrl-Z and fg again and again, as fast as they come: every stop finds
// every file whole and none held, and in the end each file is locked once
// and said once, in its order.
TEST_P(SignalDuringBatch, StopStormLeavesEveryFileWholeAndLockedOnce)
{
    TempDir dir;
    Batch batch(dir, 3000, GetParam());
    ASSERT_TRUE(batch.ReadLine());
    int stops = 0;
    for (int round = 0; round < 20; ++round) {
        kill(batch.Pid(), SIGTSTP);
        const int status = batch.Wait();
        if (!WIFSTOPPED(status)) {
            ADD_FAILURE() << "ended while stopping, status " << status;
            return;
        }
        ++stops;
        std::size_t heldFiles = 0;
        for (const std::string& name : batch.Names()) {
            const std::string content = ReadFile(dir / name);
            EXPECT_TRUE(content == kContent || content == LockedContent()) << name;
            if (round % 5 == 0 && !Free(dir / name))
                ++heldFiles;
        }
        EXPECT_EQ(heldFiles, 0u) << "files held while the program is stopped";
        kill(batch.Pid(), SIGCONT);
    }
    batch.ReadToEnd();
    const int end = batch.Wait();
    ASSERT_TRUE(WIFEXITED(end)) << "status " << end;
    EXPECT_EQ(WEXITSTATUS(end), 0);
    EXPECT_EQ(stops, 20);
    EXPECT_TRUE(batch.InOrder());
    EXPECT_EQ(batch.Lines(), batch.Names().size());
    for (const std::string& name : batch.Names())
        EXPECT_EQ(ReadFile(dir / name), LockedContent()) << name;
    EXPECT_EQ(batch.Err(), "");
}

// As under nohup, or after trap "" INT: what the parent ignores stays ignored.
TEST_P(SignalDuringBatch, IgnoredSignalStaysIgnored)
{
    TempDir dir;
    Batch batch(dir, 300, GetParam(), SIGINT);
    ASSERT_TRUE(batch.ReadLine());
    kill(batch.Pid(), SIGINT);
    batch.ReadToEnd();
    const int status = batch.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(batch.Done().size(), batch.Names().size());
    EXPECT_TRUE(batch.InOrder());
    EXPECT_EQ(batch.Err(), "");
}

} // namespace
