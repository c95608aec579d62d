// Three ways a batch of many files went wrong, each with the real
// quorvel-cli: standard output and error closed (a file opened in their
// place got the messages); one file named through a FUSE mirror and by its
// own path (two names nothing can tell apart, worked on at once); and -v
// into a pipe nobody reads (signals did not stop the files from going on).
#include "CliTestSupport.h"
#include "posix/CliArgv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kKey = "Fault8Ky";

std::string Content(int i)
{
    return std::string("0123456789-the-file-number-").append(std::to_string(i)) + "-and-some-more-bytes";
}

std::string LockedOf(const std::string& plain)
{
    return kKey + plain.substr(8) + plain.substr(0, 8);
}

struct Child {
    pid_t pid = -1;
    int Wait(int options = 0) const
    {
        int status = 0;
        while (waitpid(pid, &status, options) < 0) {
        }
        return status;
    }
};

// Starts quorvel-cli with args in dir; before it runs, prepare runs in the
// child (to set up its descriptors).
template <class Prepare>
Child Start(const TempDir& dir, const std::vector<std::string>& args, Prepare prepare)
{
    std::vector<std::string> storage;
    std::vector<char*> argv = CliArgv(args, storage);
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        setpgid(0, 0);
        if (chdir(dir.Path().c_str()) != 0)
            _exit(126);
        prepare();
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// With standard output and error closed, every file comes back whole, both
// ways, at the default and with several files at once; the messages go
// nowhere.
TEST(ClosedStandardStreams, NoMessageIsWrittenIntoAFile)
{
    for (const char* jobs : {"--jobs=16", "--jobs=1", ""}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        WriteFile(dir / "key", kKey + "\n");
        std::vector<std::string> lock = {"encrypt", "-v", "-k", "key"};
        std::vector<std::string> unlock = {"decrypt", "-v", "-k", "key"};
        if (*jobs) {
            lock.push_back(jobs);
            unlock.push_back(jobs);
        }
        std::vector<std::string> names;
        for (int i = 0; i < 200; ++i) {
            names.push_back(std::string("f").append(std::to_string(i)));
            WriteFile(dir / names.back(), Content(i));
        }
        // A file that is missing, so that something is said on standard error too.
        names.insert(names.begin() + 50, "missing");
        lock.insert(lock.end(), names.begin(), names.end());
        unlock.insert(unlock.end(), names.begin(), names.end());
        const auto closed = [] {
            close(0);
            close(1);
            close(2);
        };
        int status = Start(dir, lock, closed).Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the missing file";
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(ReadFile(dir / (std::string("f").append(std::to_string(i)))), LockedOf(Content(i)))
                << i;
        status = Start(dir, unlock, closed).Wait();
        ASSERT_TRUE(WIFEXITED(status));
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(ReadFile(dir / (std::string("f").append(std::to_string(i)))), Content(i)) << i;
    }
}

// A bindfs mirror of a folder, mounted for the test and unmounted after.
class Mirror
{
public:
    explicit Mirror(const TempDir& dir)
        : m_mountPoint(dir / "mirror")
    {
        std::filesystem::create_directory(dir / "real");
        std::filesystem::create_directory(m_mountPoint);
        if (std::system("command -v bindfs >/dev/null 2>&1") != 0) {
            m_why = "bindfs is not installed (tools/setup installs it)";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "no /dev/fuse here";
            return;
        }
        const std::string command =
            "bindfs --no-allow-other '" + (dir / "real") + "' '" + m_mountPoint + "' 2>&1";
        if (std::system(command.c_str()) != 0) {
            m_why = "bindfs could not mount (no FUSE for this user?)";
            return;
        }
        m_mounted = true;
    }
    ~Mirror()
    {
        if (m_mounted) {
            const std::string command = "fusermount3 -u '" + m_mountPoint + "' 2>/dev/null || fusermount -u '"
                + m_mountPoint + "' 2>/dev/null || umount '" + m_mountPoint + "'";
            if (std::system(command.c_str()) != 0)
                ADD_FAILURE() << "could not unmount " << m_mountPoint;
        }
    }
    const std::string& WhyNot() const { return m_why; }

private:
    std::string m_mountPoint;
    std::string m_why;
    bool m_mounted = false;
};

// Each file named through the mirror and by its real path in one batch:
// the two names cannot be told apart, so they must be done one after the
// other, and each file gets two layers (and loses them again).
TEST(FuseMirror, TheSameFileUnderTwoNamesIsNeverWorkedOnAtOnce)
{
    TempDir dir;
    const Mirror mirror(dir);
    if (!mirror.WhyNot().empty())
        GTEST_SKIP() << mirror.WhyNot();
    WriteFile(dir / "key", kKey + "\n");
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        WriteFile(dir / (std::string("real/f").append(std::to_string(i))), Content(i));
        names.push_back(std::string("real/f").append(std::to_string(i)));
        names.push_back(std::string("mirror/f").append(std::to_string(i)));
    }
    for (const char* command : {"encrypt", "decrypt"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "-k", "key"};
        args.insert(args.end(), names.begin(), names.end());
        const int status = Start(dir, args, [] {}).Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        for (int i = 0; i < 200; ++i) {
            const std::string plain = Content(i);
            const std::string expected = command[0] == 'e' ? LockedOf(LockedOf(plain)) : plain;
            ASSERT_EQ(ReadFile(dir / (std::string("real/f").append(std::to_string(i)))), expected) << i;
        }
    }
}

// -v into a pipe nobody reads: the program is held up in its report, and a
// signal that comes meanwhile starts no further file, whatever the pipe
// does later: once it is read, the program says what it did and ends (or
// stops) without touching another file.
class BlockedOutput : public testing::TestWithParam<int>
{};

TEST_P(BlockedOutput, ASignalStopsNewFilesWhateverTheOutputDoes)
{
    const int signal = GetParam();
    TempDir dir;
    WriteFile(dir / "key", kKey + "\n");
    std::vector<std::string> args = {"encrypt", "-v", "-k", "key"};
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        args.push_back(std::string("file-").append(std::to_string(i)));
        WriteFile(dir / args.back(), Content(i));
    }
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096); // fills after a few hundred lines
    const std::string errPath = dir / "stderr";
    const Child child = Start(dir, args, [&] {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (dup2(fds[1], 1) < 0 || err < 0 || dup2(err, 2) < 0)
            _exit(126);
    });
    close(fds[1]);
    const auto lockedCount = [&] {
        int locked = 0;
        for (int i = 0; i < kCount; ++i)
            locked += ReadFile(dir / (std::string("file-").append(std::to_string(i)))) != Content(i);
        return locked;
    };
    // Held up: the pipe is full and stays so (a slow chunk on a busy machine
    // also keeps it still for a while, but not full: the next line, of well
    // under 64 bytes, would still fit). Only then are the files looked at:
    // reading one while the program holds it would make it refuse that file.
    const int capacity = fcntl(fds[0], F_GETPIPE_SZ);
    int waiting = -1;
    for (int round = 0; round < 300; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int now = 0;
        ioctl(fds[0], FIONREAD, &now);
        if (now == waiting && now > capacity - 64)
            break;
        waiting = now;
    }
    const int before = lockedCount();
    ASSERT_LT(before, kCount) << "not held up by the pipe";
    kill(child.pid, signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(lockedCount(), before) << "files went on while the report was held up";

    // The pipe is read now: what was done is said, and no file more is
    // done; the program ends (or stops) once it has said it.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buffer[4096];
    const auto readWhatCame = [&] {
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(got));
    };
    int status = 0;
    for (;;) {
        readWhatCame();
        const pid_t changed = waitpid(child.pid, &status, WNOHANG | WUNTRACED);
        if (changed == child.pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    readWhatCame();
    const auto lines = [&] {
        std::size_t count = 0;
        for (const char c : out)
            count += c == '\n';
        return count;
    };
    EXPECT_EQ(lockedCount(), before) << "a file was started after the signal";
    EXPECT_EQ(lines(), static_cast<std::size_t>(before)) << "every file done is said";
    if (signal == SIGTSTP) {
        ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
        kill(child.pid, SIGCONT);
        fcntl(fds[0], F_SETFL, 0);
        while (read(fds[0], buffer, sizeof buffer) > 0) {
        }
        status = child.Wait();
        close(fds[0]);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(lockedCount(), kCount) << "goes on when continued";
        return;
    }
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_NE(ReadFile(errPath).find(std::string("interrupted; the ").append(std::to_string(kCount - before))
                                     + " files after it"),
              std::string::npos)
        << ReadFile(errPath);
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedOutput, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
