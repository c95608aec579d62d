// Paths that are not regular files are refused before anything is opened
// for writing, without blocking; symbolic links lead to their target.

#include "Caught.h"
#include "ChildProcess.h"
#include "FaultySysCalls.h"
#include "TestFiles.h"

#include "core/FileLockSeam.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

namespace {

using Call = FaultySysCalls::Call;

std::string MakeSocket(const TempDir& dir)
{
    const std::string path = dir / "sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
    return path;
}

struct OddPath {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    CFileException::Cause cause;
    int osError;
};

void PrintTo(const OddPath& row, std::ostream* out)
{
    *out << row.name;
}

const OddPath kOddPaths[] = {
    {"Directory",
     [](const TempDir& dir) {
         std::filesystem::create_directory(dir / "folder");
         return dir / "folder";
     },
     CFileException::accessDenied, -1},
    {"Fifo",
     [](const TempDir& dir) {
         EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
         return dir / "fifo";
     },
     CFileException::accessDenied, -1},
    {"DevNull", [](const TempDir&) { return std::string("/dev/null"); }, CFileException::accessDenied, -1},
    {"Socket", MakeSocket, CFileException::accessDenied, -1},
    {"LinkToDirectory",
     [](const TempDir& dir) {
         std::filesystem::create_directory_symlink(dir.Path(), dir / "link");
         return dir / "link";
     },
     CFileException::accessDenied, -1},
    {"DanglingLink",
     [](const TempDir& dir) {
         std::filesystem::create_symlink(dir / "gone", dir / "link");
         return dir / "link";
     },
     CFileException::fileNotFound, ENOENT},
    {"Missing", [](const TempDir& dir) { return dir / "missing.mp4"; }, CFileException::fileNotFound, ENOENT},
    {"BelowAFile",
     [](const TempDir& dir) {
         WriteFile(dir / "plain", "0123456789");
         return dir / "plain/clip.mp4";
     },
     CFileException::badPath, ENOTDIR},
};

class NotARegularFile : public testing::TestWithParam<OddPath>
{};

TEST_P(NotARegularFile, IsRefusedWithoutBeingOpened)
{
    TempDir dir;
    const OddPath& row = GetParam();
    const std::string path = row.make(dir);
    struct stat before = {};
    const int beforeResult = ::lstat(path.c_str(), &before);

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        FaultySysCalls sys;
        int reports = 0;
        const auto error = CaughtFileError([&] {
            if (encrypt)
                EncryptFile(path, "abcdefgh", sys);
            else if (DecryptFile(path, "abcdefgh", sys) == DecryptResult::invalidKey)
                ++reports;
        });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, row.cause);
        EXPECT_EQ(error->m_lOsError, row.osError);
        EXPECT_EQ(error->m_strFileName, path);
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(sys.Count(Call::reopen), 0) << "opened for writing";
        EXPECT_TRUE(sys.OpenDescriptors().empty());
        EXPECT_EQ(sys.Count(Call::pwrite), 0);
    }

    struct stat after = {};
    EXPECT_EQ(::lstat(path.c_str(), &after), beforeResult);
    if (beforeResult == 0) {
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NotARegularFile, testing::ValuesIn(kOddPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotARegularFile, FifoSwappedInBeforeTheLookIsRefusedWithoutBlocking)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789ABCDEF");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);

    FaultySysCalls sys;
    sys.BeforeEachCall([&](Call call, int) {
        if (call == Call::open)
            std::filesystem::rename(dir / "fifo", path);
    });
    const auto error = CaughtFileError([&] { EncryptFile(path, "abcdefgh", sys); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::accessDenied);
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(sys.Count(Call::reopen), 0) << "opened for writing";
    EXPECT_EQ(sys.Count(Call::pwrite), 0);
    EXPECT_TRUE(sys.OpenDescriptors().empty());
    struct stat st = {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Swapped in after the look, a FIFO is never opened: what is opened for
// writing is the file that was looked at, through its descriptor.
TEST(NotARegularFile, FifoSwappedInAfterTheLookIsNeverOpened)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    const std::string plain = "0123456789ABCDEF";
    WriteFile(path, plain);
    ASSERT_EQ(::link(path.c_str(), (dir / "kept.mp4").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);

    FaultySysCalls sys;
    sys.BeforeEachCall([&](Call call, int) {
        if (call == Call::reopen)
            std::filesystem::rename(dir / "fifo", path);
    });
    const auto error = CaughtFileError([&] { EncryptFile(path, "abcdefgh", sys); });
    EXPECT_FALSE(error.has_value()) << error->what();
    EXPECT_TRUE(sys.OpenDescriptors().empty());
    EXPECT_EQ(ReadFile(dir / "kept.mp4"), Locked(plain, "abcdefgh"));
    struct stat st = {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(SymbolicLink, TargetIsProcessedAndTheLinkStaysALink)
{
    TempDir dir;
    const std::string target = dir / "clip.mp4";
    const std::string link = dir / "link.mp4";
    const std::string plain = "0123456789ABCDEFGHIJ";
    WriteFile(target, plain);
    std::filesystem::create_symlink("clip.mp4", link);

    EncryptFile(link, "Link-Key");
    EXPECT_EQ(ReadFile(target), Locked(plain, "Link-Key"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "clip.mp4");

    EXPECT_EQ(DecryptFile(link, "Link-Key"), DecryptResult::unlocked);
    EXPECT_EQ(ReadFile(target), plain);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "clip.mp4");
}

} // namespace

namespace {

// Points link at target, in one step, as an attacker in a folder they can
// write would.
void SwapLink(const TempDir& dir, const std::string& target, const std::string& link)
{
    const std::string fresh = dir / "fresh-link";
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) == 0)
        ::rename(fresh.c_str(), link.c_str());
}

// A path whose symbolic link another process swaps, as fast as it can,
// between a regular file, a FIFO and (as root) a device: whatever it points
// at when it is looked at and when it is opened, nothing but the regular
// file is ever opened for writing, and the regular file is always whole,
// plain or locked.
TEST(NotARegularFile, RacingSymlinkSwapNeverOpensADeviceOrFifoForWriting)
{
    TempDir dir;
    const std::string real = dir / "real.mp4";
    const std::string fifo = dir / "fifo";
    const std::string device = dir / "null";
    const std::string link = dir / "clip.mp4";
    const std::string plain = "0123456789ABCDEFGHIJ";
    WriteFile(real, plain);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; // as /dev/null

    // Whatever opens the FIFO or the device for writing shows here: a
    // writer's close wakes the FIFO's reader, and every close of a file
    // opened for writing is an inotify event.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_CLOSE_WRITE), 0);
    if (haveDevice) {
        ASSERT_GE(::inotify_add_watch(watch, device.c_str(), IN_CLOSE_WRITE), 0);
    }

    SwapLink(dir, real, link);
    const pid_t racer = StartChild([&] {
        for (;;) {
            SwapLink(dir, real, link);
            SwapLink(dir, fifo, link);
            if (haveDevice)
                SwapLink(dir, device, link);
        }
        return 0;
    });
    ASSERT_GT(racer, 0);

    // Each step waits a moment first, to let the swap come between any two.
    FaultySysCalls sys;
    sys.BeforeEachCall([](Call, int) { ::usleep(20); });
    int layers = 0;
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        try {
            if (i % 2 == 0 || layers == 0) {
                EncryptFile(link, "abcdefgh", sys);
                ++layers;
            } else if (DecryptFile(link, "abcdefgh", sys) == DecryptResult::unlocked) {
                --layers;
            }
        } catch (const CFileException& error) {
            ASSERT_TRUE(error.m_cause == CFileException::accessDenied
                        || error.m_cause == CFileException::fileNotFound)
                << error.what();
            ++refused;
        }
    }
    ::kill(racer, SIGKILL);
    WaitChild(racer);

    pollfd wake = {reader, POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 0) << "the FIFO was opened for writing";
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO or the device was opened for writing";
    ::close(reader);
    ::close(watch);

    // Whole: as many layers as locks that were done, each taking off again.
    EXPECT_EQ(std::filesystem::file_size(real), plain.size() + 8u * static_cast<unsigned>(layers));
    for (; layers > 0; --layers)
        ASSERT_EQ(DecryptFile(real, "abcdefgh"), DecryptResult::unlocked);
    EXPECT_EQ(ReadFile(real), plain);
    EXPECT_GT(refused, 0) << "the swap never came between: the race was not run";
}

} // namespace
