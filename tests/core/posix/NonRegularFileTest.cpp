// Paths that are not regular files are refused before anything is opened
// for writing, without blocking; symbolic links lead to their target.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "TestFiles.h"

#include "core/FileLockSeam.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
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
        EXPECT_EQ(sys.Count(Call::Open), 0) << "opened for writing";
        EXPECT_EQ(sys.Count(Call::Pwrite), 0);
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

TEST(NotARegularFile, FifoSwappedInAfterTheLookIsRefusedWithoutBlocking)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789ABCDEF");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);

    FaultySysCalls sys;
    sys.BeforeEachCall([&](Call call, int) {
        if (call == Call::Open)
            std::filesystem::rename(dir / "fifo", path);
    });
    const auto error = CaughtFileError([&] { EncryptFile(path, "abcdefgh", sys); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::accessDenied);
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(sys.Count(Call::Pwrite), 0);
    EXPECT_TRUE(sys.OpenDescriptors().empty());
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
