// Nothing else has a file while it is locked or unlocked: real other
// programs that have it open (reading, appending) or locked (lockf, flock)
// make it refused untouched; an open while it is held waits until it is
// done; someone else's file, where no lease is to be had, is held by the
// locks alone; and nothing of the program's hold is left once it is done.

#include "Caught.h"
#include "ChildProcess.h"
#include "FaultySysCalls.h"
#include "OtherPrograms.h"
#include "TestFiles.h"

#include "core/FileLockSeam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace {

const std::string kKey = "Hold-Key";
const std::string kPlain = "0123456789ABCDEFGHIJ";

const char* Name(Hold hold)
{
    switch (hold) {
    case Hold::reading:
        return "Reading";
    case Hold::appending:
        return "Appending";
    case Hold::lockf:
        return "Lockf";
    case Hold::flock:
        return "Flock";
    }
    return "?";
}

class HeldByAnotherProgram : public testing::TestWithParam<Hold>
{};

TEST_P(HeldByAnotherProgram, IsRefusedUntouchedUntilItLetsGo)
{
    TempDir dir;
    const PlainAndLocked files = MakePlainAndLocked(dir, kPlain, kKey);
    const std::string& plainPath = files.plain;
    const std::string& lockedPath = files.locked;
    const std::string added = GetParam() == Hold::appending ? kAppendedByHolder : "";
    {
        FileHolder holdPlain(plainPath, GetParam());
        FileHolder holdLocked(lockedPath, GetParam());
        ASSERT_TRUE(holdPlain.Holding() && holdLocked.Holding());
        ExpectBothRefusedAsShared(files, kKey, EAGAIN);
        EXPECT_EQ(ReadFile(plainPath), kPlain + added);
        EXPECT_EQ(ReadFile(lockedPath), Locked(kPlain, kKey) + added);
    }
    if (GetParam() == Hold::appending)
        return; // the appended bytes are the other program's business

    EncryptFile(plainPath, kKey);
    EXPECT_EQ(ReadFile(plainPath), Locked(kPlain, kKey));
    EXPECT_EQ(DecryptFile(lockedPath, kKey), DecryptResult::unlocked) << "the key matches";
    EXPECT_EQ(ReadFile(lockedPath), kPlain);
    for (const std::string& path : {plainPath, lockedPath})
        EXPECT_EQ(TryToHoldExclusively(path), "") << "left behind on " << path;
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldByAnotherProgram,
                         testing::Values(Hold::reading, Hold::appending, Hold::lockf, Hold::flock),
                         [](const auto& info) { return std::string(Name(info.param)); });

// While the program holds a file, another program's open of it waits until
// the file is done: it never sees a half-locked file. The kernel tells the
// program with SIGIO (the lease break), which must not end it.
TEST(LeaseBreak, AnotherOpenWaitsUntilTheFileIsDoneAndEndsNothing)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, kPlain);

    // In a process of its own, so that a signal that ended it shows as such.
    const ChildResult result = RunInChild([&](int out) {
        using Call = FaultySysCalls::Call;
        FaultySysCalls sys;
        int seen[2] = {-1, -1};
        pid_t opener = -1;
        std::string breaking = "not breaking";
        sys.BeforeEachCall([&](Call call, int fd) {
            if (call != Call::fdatasync || opener >= 0 || ::pipe2(seen, O_CLOEXEC) != 0)
                return;
            // Between the two writes, another program opens the file.
            opener = StartChild([&] {
                ::close(fd); // the program's own, inherited: not the other's open
                const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                char buffer[256];
                const ssize_t got = other < 0 ? -1 : ::read(other, buffer, sizeof buffer);
                if (got < 0)
                    return 1;
                Report(seen[1], std::string(buffer, static_cast<std::size_t>(got)));
                return 0;
            });
            ::close(seen[1]);
            // The other open has begun when the kernel starts to break the lease.
            for (int i = 0; i < 5000 && breaking != "breaking"; ++i) {
                if (::fcntl(fd, F_GETLEASE) != F_WRLCK)
                    breaking = "breaking";
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EncryptFile(path, kKey, sys);
        std::string otherSaw;
        char buffer[256];
        ssize_t got;
        while ((got = ::read(seen[0], buffer, sizeof buffer)) > 0)
            otherSaw.append(buffer, static_cast<std::size_t>(got));
        Report(out, breaking + "|" + std::to_string(WaitChild(opener)) + "|" + otherSaw);
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << "ended by the lease break";
    EXPECT_EQ(result.output, "breaking|0|" + Locked(kPlain, kKey));
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
}

// A file that belongs to someone else: no lease for us (EACCES), so the flock
// and the record lock hold it alone; it is locked and unlocked all the same,
// and a program that locks it keeps us out.
class SomeoneElsesFile : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run as another user on a file that is not theirs";
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        path = dir / "shared.mp4";
        WriteFile(path, kPlain);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0); // root's, writable by all
    }

    // Encrypts (or decrypts) as nobody; "ok|reports" or "cause errno|reports".
    std::string AsNobody(bool encrypt)
    {
        const ChildResult result = RunAsNobody([&](int out) {
            int reports = 0;
            const auto error = CaughtFromOperation(encrypt, path, kKey, reports);
            Report(out,
                   (error ? std::to_string(error->m_cause) + " " + std::to_string(error->m_lOsError) : "ok")
                       + "|" + std::to_string(reports));
            return 0;
        });
        if (result.exitCode == kCannotSwitchUser)
            return "cannot become nobody";
        return result.exitCode == 0 ? result.output : "child ended " + std::to_string(result.exitCode);
    }

    TempDir dir;
    std::string path;
};

TEST_F(SomeoneElsesFile, IsLockedAndUnlockedUnderTheLocksAlone)
{
    const std::string first = AsNobody(true);
    if (first == "cannot become nobody")
        GTEST_SKIP() << "cannot become user " << kNobody;
    EXPECT_EQ(first, "ok|0");
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_EQ(AsNobody(false), "ok|0");
    EXPECT_EQ(ReadFile(path), kPlain);
    EXPECT_EQ(TryToHoldExclusively(path), "");
}

TEST_F(SomeoneElsesFile, ProgramsThatLockItAreStillKeptOut)
{
    for (const Hold hold : {Hold::lockf, Hold::flock}) {
        SCOPED_TRACE(Name(hold));
        FileHolder holder(path, hold);
        ASSERT_TRUE(holder.Holding());
        const std::string outcome = AsNobody(true);
        if (outcome == "cannot become nobody")
            GTEST_SKIP() << "cannot become user " << kNobody;
        EXPECT_EQ(outcome,
                  std::to_string(CFileException::sharingViolation) + " " + std::to_string(EAGAIN) + "|0");
        EXPECT_EQ(ReadFile(path), kPlain);
    }
}

} // namespace
