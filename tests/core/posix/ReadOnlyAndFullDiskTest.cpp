// Refusals that need the machine's help: a file the user may not write,
// a read-only file system, a full disk, a file-size limit. Most run as root
// (to become another user, to mount a small file system) and skip where that
// is not possible.

#include "Caught.h"
#include "ChildProcess.h"
#include "TestFiles.h"

#include "core/FileLock.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

namespace {

const std::string kKey = "RdOnly-1";
const std::string kPlain = "ORIGINAL"
                           "-read-only-content";

// Runs an operation as the unprivileged user and reports its outcome as
// "cause errno name|reports" ("ok|reports" when it did not fail).
ChildResult OperateAsNobody(bool encrypt, const std::string& path)
{
    return RunAsNobody([&](int out) {
        int reports = 0;
        std::string outcome = "ok";
        try {
            if (encrypt)
                EncryptFile(path, kKey);
            else if (DecryptFile(path, kKey) == DecryptResult::invalidKey)
                ++reports;
        } catch (const CFileException& error) {
            outcome = std::to_string(error.m_cause) + " " + std::to_string(error.m_lOsError) + " "
                + error.m_strFileName;
        }
        Report(out, outcome + "|" + std::to_string(reports));
        return 0;
    });
}

TEST(ReadOnly, FileTheUserMayNotWriteIsRefusedUntouched)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        const std::string path = dir / "clip.mp4";
        const std::string content = encrypt ? kPlain : Locked(kPlain, kKey);
        WriteFile(path, content);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

        const ChildResult result = OperateAsNobody(encrypt, path);
        if (result.exitCode == kCannotSwitchUser)
            GTEST_SKIP() << "cannot become user " << kNobody;
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output,
                  std::to_string(CFileException::accessDenied) + " " + std::to_string(EACCES) + " " + path
                      + "|0");
        EXPECT_EQ(ReadFile(path), content);
    }
}

// A small tmpfs of our own, mounted in a private mount namespace of this
// test process so that nothing of it can leak to the rest of the machine.
class SmallFileSystem : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount";
        if (::unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "cannot make mounts private: " << std::strerror(errno);
        if (::mount("quorvel-test", dir.Path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
    }

    void TearDown() override
    {
        if (mounted) {
            EXPECT_EQ(::umount2(dir.Path().c_str(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }

    // Fills the file system up to its last byte.
    void Fill()
    {
        const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string chunk(512, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        while (::write(fd, chunk.data(), 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }

    TempDir dir;
    bool mounted = false;
};

// A plain file that ends on a page boundary (the append gets no byte in:
// the system says the disk is full) and one that ends 3 bytes before it
// (the append gets 3 bytes in: a short write).
struct FullDiskCase {
    std::size_t size;
    int osError;
};

void PrintTo(const FullDiskCase& row, std::ostream* out)
{
    *out << row.size << " bytes";
}

class FullDisk : public SmallFileSystem, public testing::WithParamInterface<FullDiskCase>
{};

TEST_P(FullDisk, EncryptIsRefusedAndTheFileKeepsItsLength)
{
    const std::string path = dir / "clip.mp4";
    const std::string plain = Pattern(GetParam().size);
    WriteFile(path, plain);
    Fill();

    const auto error = CaughtFileError([&] { EncryptFile(path, kKey); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::diskFull);
    EXPECT_EQ(error->m_lOsError, GetParam().osError);
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(ReadFile(path), plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullDisk, testing::Values(FullDiskCase{4096, ENOSPC}, FullDiskCase{4093, -1}),
                         [](const auto& info) { return std::to_string(info.param.size); });

TEST_F(SmallFileSystem, DecryptSucceedsOnAFullDisk)
{
    const std::string path = dir / "clip.mp4";
    const std::string plain = Pattern(4096);
    WriteFile(path, Locked(plain, kKey));
    Fill();

    EXPECT_EQ(DecryptFile(path, kKey), DecryptResult::unlocked);
    EXPECT_EQ(ReadFile(path), plain);
}

TEST_F(SmallFileSystem, ReadOnlyFileSystemIsRefusedUntouched)
{
    const std::string path = dir / "clip.mp4";
    WriteFile(path, Locked(kPlain, kKey));
    ASSERT_EQ(::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        int reports = 0;
        const auto error = CaughtFromOperation(encrypt, path, kKey, reports);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CFileException::accessDenied);
        EXPECT_EQ(error->m_lOsError, EROFS);
        EXPECT_EQ(error->m_strFileName, path);
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    }
}

// Under a file-size limit (ulimit -f), a write past it fails with EFBIG
// instead of ending the program with SIGXFSZ, and is reported like a full
// disk; a file ending 3 bytes short of the limit gets a short append. Both
// are given their old length back. Unlocking, which writes nothing past the
// end, still works on a file beyond the limit. In a child process, which alone
// gets the limit.
TEST(FileSizeLimit, WritePastItIsReportedAsDiskFullAndTheFileKeepsItsLength)
{
    constexpr rlim_t kLimit = 4096;
    TempDir dir;
    const std::string atLimit = dir / "at-limit.mp4";
    const std::string nearLimit = dir / "near-limit.mp4";
    const std::string overLimit = dir / "over-limit.mp4";
    WriteFile(atLimit, Pattern(kLimit));
    WriteFile(nearLimit, Pattern(kLimit - 3));
    WriteFile(overLimit, Locked(Pattern(kLimit), kKey));

    const ChildResult result = RunInChild([&](int out) {
        const rlimit limit = {kLimit, kLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 1;
        std::string outcome;
        for (const std::string& path : {atLimit, nearLimit}) {
            const auto error = CaughtFileError([&] { EncryptFile(path, kKey); });
            outcome += error ? std::to_string(error->m_cause) + " " + std::to_string(error->m_lOsError) + " "
                    + error->m_strFileName + "\n"
                             : "locked\n";
        }
        int reports = 0;
        const auto error = CaughtFromOperation(false, overLimit, kKey, reports);
        outcome += error ? "unlocking failed\n" : "unlocked\n";
        Report(out, outcome);
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << "ended by the file-size limit";
    const std::string full = std::to_string(CFileException::diskFull);
    EXPECT_EQ(result.output,
              full + " " + std::to_string(EFBIG) + " " + atLimit + "\n" + full + " -1 " + nearLimit
                  + "\nunlocked\n");
    EXPECT_EQ(ReadFile(atLimit), Pattern(kLimit));
    EXPECT_EQ(ReadFile(nearLimit), Pattern(kLimit - 3));
    EXPECT_EQ(ReadFile(overLimit), Pattern(kLimit));
}

} // namespace
