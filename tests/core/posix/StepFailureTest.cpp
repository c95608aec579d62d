// Every step of Encrypt and Decrypt failing in turn, through the fault
// seam around the real system calls: the error's cause, system error and
// file name, the state the file is left in, and that the file was closed.
// Also the order of the flushes and the handle everything goes through.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "TestFiles.h"

#include "core/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using Call = FaultySysCalls::Call;

constexpr int kShort = 0; // errno column of a short-write row

const std::string kKey = "Tr4in 9!";
const std::string kPlain = "ORIGINAL" "-the-middle-part-";

enum class Name { Given, Full, None };

// What the file holds after the failure.
enum class State {
    Plain,            // untouched plain file
    HeaderAppended,   // plain file + saved header
    PartHeaderAppended, // plain file + the first 3 bytes of the saved header
    PartKeyWritten,   // first 3 bytes of the key block written over the plain file, + saved header
    Locked,           // completely locked
    LockedUntouched,  // locked file as it was before Decrypt
    PartRestored,     // first 3 bytes restored over the key block, length kept
    RestoredUncut,    // first 8 bytes restored, saved header still at the end
    Restored,         // completely unlocked
};

struct StepFailure {
    const char* name;
    Call call;
    int nth;
    int error; // kShort: the write writes 3 bytes
    CFileException::Cause cause;
    Name fileName;
    State state;
    // A second fault, for the clean-up after the first one.
    Call alsoCall = Call::Stat;
    int alsoNth = 0;
};

void PrintTo(const StepFailure& row, std::ostream* out)
{
    *out << row.name;
}

std::string Expected(State state)
{
    const std::string locked = Locked(kPlain, kKey);
    const std::string tail = kPlain.substr(8);
    switch (state) {
    case State::Plain:
        return kPlain;
    case State::HeaderAppended:
        return kPlain + kPlain.substr(0, 8);
    case State::PartHeaderAppended:
        return kPlain + kPlain.substr(0, 3);
    case State::PartKeyWritten:
        return kKey.substr(0, 3) + kPlain.substr(3) + kPlain.substr(0, 8);
    case State::Locked:
    case State::LockedUntouched:
        return locked;
    case State::PartRestored:
        return kPlain.substr(0, 3) + locked.substr(3);
    case State::RestoredUncut:
        return kPlain + kPlain.substr(0, 8);
    case State::Restored:
        return kPlain;
    }
    return {};
}

class StepFailureFixture : public testing::TestWithParam<StepFailure>
{
protected:
    // Given in a roundabout form, so that it differs from the full path.
    std::string GivenPath() const { return dir.Path() + "/sub/../clip.mkv"; }
    std::string FullPath() const { return dir.Path() + "/clip.mkv"; }

    void Prepare(const std::string& content)
    {
        std::filesystem::create_directory(dir / "sub");
        WriteFile(FullPath(), content);
        const StepFailure& row = GetParam();
        if (row.error == kShort)
            sys.ShortWrite(row.nth, 3);
        else
            sys.Fail(row.call, row.nth, row.error);
        if (row.alsoNth != 0)
            sys.Fail(row.alsoCall, row.alsoNth, EIO);
    }

    void Check(const std::optional<CFileException>& error) const
    {
        const StepFailure& row = GetParam();
        ASSERT_TRUE(error.has_value()) << "the failure was not reported";
        EXPECT_EQ(error->m_cause, row.cause);
        EXPECT_EQ(error->m_lOsError, row.error == kShort ? -1 : row.error);
        const std::string name = row.fileName == Name::Given ? GivenPath()
            : row.fileName == Name::Full                     ? FullPath()
                                                             : std::string();
        EXPECT_EQ(error->m_strFileName, name);
        EXPECT_EQ(ReadFile(FullPath()), Expected(row.state));
        EXPECT_TRUE(sys.OpenDescriptors().empty()) << "the file was left open";
        EXPECT_EQ(sys.Count(Call::Close), sys.Count(Call::Open) - (row.call == Call::Open));
    }

    TempDir dir;
    FaultySysCalls sys;
};

std::string RowName(const testing::TestParamInfo<StepFailure>& info)
{
    return info.param.name;
}

// Encrypt's calls, in order: Stat, Open, Flock, Fstat (what was opened,
// and its length), Read (header), Lseek (end), Write (saved header),
// Fdatasync, Lseek (start), Write (key block), Close.
const StepFailure kEncryptFailures[] = {
    {"LookFails", Call::Stat, 1, ENOENT, CFileException::fileNotFound, Name::Given, State::Plain},
    {"OpenDenied", Call::Open, 1, EACCES, CFileException::accessDenied, Name::Given, State::Plain},
    {"OpenTooManyFiles", Call::Open, 1, EMFILE, CFileException::tooManyOpenFiles, Name::Given, State::Plain},
    {"LockHeldElsewhere", Call::Flock, 1, EWOULDBLOCK, CFileException::sharingViolation, Name::Given, State::Plain},
    {"CheckOfOpenedFileFails", Call::Fstat, 1, EIO, CFileException::hardIO, Name::Given, State::Plain},
    {"HeaderReadFails", Call::Read, 1, EIO, CFileException::hardIO, Name::Full, State::Plain},
    {"SeekToEndFails", Call::Lseek, 1, EINVAL, CFileException::genericException, Name::None, State::Plain},
    {"AppendFailsDiskFull", Call::Write, 1, ENOSPC, CFileException::diskFull, Name::Full, State::Plain},
    {"AppendIsShort", Call::Write, 1, kShort, CFileException::diskFull, Name::Full, State::Plain},
    {"AppendIsShortAndUndoFails", Call::Write, 1, kShort, CFileException::diskFull, Name::Full,
     State::PartHeaderAppended, Call::Ftruncate, 1},
    {"FlushFails", Call::Fdatasync, 1, EIO, CFileException::hardIO, Name::Full, State::Plain},
    {"FlushFailsAndUndoFails", Call::Fdatasync, 1, EIO, CFileException::hardIO, Name::Full,
     State::HeaderAppended, Call::Ftruncate, 1},
    {"SeekToStartFails", Call::Lseek, 2, EINVAL, CFileException::genericException, Name::None, State::Plain},
    {"KeyBlockWriteFails", Call::Write, 2, EIO, CFileException::hardIO, Name::Full, State::HeaderAppended},
    {"KeyBlockWriteIsShort", Call::Write, 2, kShort, CFileException::diskFull, Name::Full, State::PartKeyWritten},
    {"CloseFails", Call::Close, 1, EIO, CFileException::hardIO, Name::None, State::Locked},
};

class EncryptStepFails : public StepFailureFixture
{
};

TEST_P(EncryptStepFails, LeavesTheStateOfThatStep)
{
    Prepare(kPlain);
    Check(CaughtFileError([&] { EncryptFile(GivenPath(), kKey, sys); }));
}

INSTANTIATE_TEST_SUITE_P(Steps, EncryptStepFails, testing::ValuesIn(kEncryptFailures), RowName);

// Decrypt's calls with the right key, in order: Stat, Open, Flock, Fstat
// (what was opened, and its length), Read (stored key), Lseek (saved header), Read (saved
// header), Lseek (start), Write (restore), Fdatasync, Ftruncate, Close.
const StepFailure kDecryptFailures[] = {
    {"LookFails", Call::Stat, 1, ENOENT, CFileException::fileNotFound, Name::Given, State::LockedUntouched},
    {"OpenDenied", Call::Open, 1, EROFS, CFileException::accessDenied, Name::Given, State::LockedUntouched},
    {"LockHeldElsewhere", Call::Flock, 1, EWOULDBLOCK, CFileException::sharingViolation, Name::Given,
     State::LockedUntouched},
    {"CheckOfOpenedFileFails", Call::Fstat, 1, EIO, CFileException::hardIO, Name::Given, State::LockedUntouched},
    {"StoredKeyReadFails", Call::Read, 1, EIO, CFileException::hardIO, Name::Full, State::LockedUntouched},
    {"SeekToHeaderFails", Call::Lseek, 1, EINVAL, CFileException::genericException, Name::None,
     State::LockedUntouched},
    {"HeaderReadFails", Call::Read, 2, EIO, CFileException::hardIO, Name::Full, State::LockedUntouched},
    {"SeekToStartFails", Call::Lseek, 2, EINVAL, CFileException::genericException, Name::None,
     State::LockedUntouched},
    {"RestoreWriteFails", Call::Write, 1, ENOSPC, CFileException::diskFull, Name::Full, State::LockedUntouched},
    {"RestoreWriteIsShort", Call::Write, 1, kShort, CFileException::diskFull, Name::Full, State::PartRestored},
    {"FlushFails", Call::Fdatasync, 1, EIO, CFileException::hardIO, Name::Full, State::RestoredUncut},
    {"ShorteningFails", Call::Ftruncate, 1, EIO, CFileException::hardIO, Name::None, State::RestoredUncut},
    {"ShorteningDenied", Call::Ftruncate, 1, EPERM, CFileException::accessDenied, Name::None,
     State::RestoredUncut},
    {"CloseFails", Call::Close, 1, EIO, CFileException::hardIO, Name::None, State::Restored},
};

class DecryptStepFails : public StepFailureFixture
{
};

TEST_P(DecryptStepFails, LeavesTheStateOfThatStep)
{
    Prepare(Locked(kPlain, kKey));
    int reports = 0;
    Check(CaughtFileError([&] { DecryptFile(GivenPath(), kKey, [&] { ++reports; }, sys); }));
    EXPECT_EQ(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, DecryptStepFails, testing::ValuesIn(kDecryptFailures), RowName);

// An interrupted call is repeated, and the operation completes.
struct Interruption {
    const char* name;
    Call call;
    int nth;
};

const Interruption kInterruptions[] = {
    {"Open", Call::Open, 1},   {"Flock", Call::Flock, 1},         {"Read", Call::Read, 1},
    {"Write", Call::Write, 1}, {"Fdatasync", Call::Fdatasync, 1}, {"Ftruncate", Call::Ftruncate, 1},
    {"Close", Call::Close, 1},
};

void PrintTo(const Interruption& row, std::ostream* out)
{
    *out << row.name;
}

class Interrupted : public testing::TestWithParam<Interruption>
{
};

TEST_P(Interrupted, CallIsRepeatedAndBothOperationsComplete)
{
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, kPlain);
    const Interruption& row = GetParam();

    FaultySysCalls encryptSys;
    encryptSys.Fail(row.call, row.nth, EINTR);
    EXPECT_FALSE(CaughtFileError([&] { EncryptFile(path, kKey, encryptSys); }).has_value());
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_TRUE(encryptSys.OpenDescriptors().empty());

    FaultySysCalls decryptSys;
    decryptSys.Fail(row.call, row.nth, EINTR);
    int reports = 0;
    EXPECT_FALSE(CaughtFileError([&] { DecryptFile(path, kKey, [&] { ++reports; }, decryptSys); })
                     .has_value());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ReadFile(path), kPlain);
    EXPECT_TRUE(decryptSys.OpenDescriptors().empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, Interrupted, testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

// The order that keeps a file recoverable at every moment, seen through the
// file's content at the moment of each flush and each overwrite, and one
// handle doing all the reading and writing.
class Ordering : public testing::Test
{
protected:
    void SetUp() override
    {
        path = dir / "clip.mkv";
        sys.BeforeEachCall([this](Call call, int) {
            if (call == Call::Fdatasync || call == Call::Ftruncate || call == Call::Write)
                snapshots.push_back({call, ReadFile(path)});
        });
    }

    // Every call on a descriptor went to the one that was opened.
    void ExpectOneHandle() const
    {
        ASSERT_EQ(sys.Count(Call::Open), 1);
        int fd = -2;
        for (const auto& event : sys.Events()) {
            if (event.fd < 0)
                continue;
            if (fd == -2)
                fd = event.fd;
            EXPECT_EQ(event.fd, fd);
        }
    }

    struct Snapshot {
        Call call;
        std::string content;
    };

    TempDir dir;
    std::string path;
    FaultySysCalls sys;
    std::vector<Snapshot> snapshots;
};

TEST_F(Ordering, EncryptFlushesTheSavedHeaderBeforeOverwritingTheStart)
{
    WriteFile(path, kPlain);
    EncryptFile(path, kKey, sys);

    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(snapshots[0].call, Call::Write);
    EXPECT_EQ(snapshots[0].content, kPlain);
    EXPECT_EQ(snapshots[1].call, Call::Fdatasync);
    EXPECT_EQ(snapshots[1].content, kPlain + kPlain.substr(0, 8)) << "flushed before the append";
    EXPECT_EQ(snapshots[2].call, Call::Write);
    EXPECT_EQ(snapshots[2].content, kPlain + kPlain.substr(0, 8));
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    // The header is read under the lock, not before it.
    EXPECT_LT(sys.IndexOf(Call::Flock, 1), sys.IndexOf(Call::Read, 1));
    ExpectOneHandle();
}

TEST_F(Ordering, DecryptFlushesTheRestoredStartBeforeCuttingTheSavedHeader)
{
    WriteFile(path, Locked(kPlain, kKey));
    DecryptFile(path, kKey, [] { ADD_FAILURE() << "the key matches"; }, sys);

    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(snapshots[0].call, Call::Write);
    EXPECT_EQ(snapshots[0].content, Locked(kPlain, kKey));
    EXPECT_EQ(snapshots[1].call, Call::Fdatasync);
    EXPECT_EQ(snapshots[1].content, kPlain + kPlain.substr(0, 8)) << "flushed before the restore";
    EXPECT_EQ(snapshots[2].call, Call::Ftruncate);
    EXPECT_EQ(snapshots[2].content, kPlain + kPlain.substr(0, 8));
    EXPECT_EQ(ReadFile(path), kPlain);
    // Length, stored key and saved header all come after the lock.
    EXPECT_LT(sys.IndexOf(Call::Flock, 1), sys.IndexOf(Call::Fstat, 1));
    EXPECT_LT(sys.IndexOf(Call::Flock, 1), sys.IndexOf(Call::Read, 1));
    ExpectOneHandle();
}

TEST_F(Ordering, FileIsReleasedBeforeTheInvalidKeyReport)
{
    WriteFile(path, Locked(kPlain, kKey));
    int reports = 0;
    DecryptFile(
        path, "wrongKey",
        [&] {
            ++reports;
            EXPECT_TRUE(sys.OpenDescriptors().empty()) << "still open during the report";
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "still locked during the report";
            ::close(fd);
        },
        sys);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_EQ(sys.Count(Call::Write) + sys.Count(Call::Ftruncate) + sys.Count(Call::Fdatasync), 0);
}

TEST_F(Ordering, FailedCloseAfterAWrongKeyIsReportedInsteadOfTheKey)
{
    WriteFile(path, Locked(kPlain, kKey));
    sys.Fail(Call::Close, 1, EIO);
    int reports = 0;
    const auto error = CaughtFileError([&] { DecryptFile(path, "wrongKey", [&] { ++reports; }, sys); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::hardIO);
    EXPECT_EQ(error->m_strFileName, "");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(sys.OpenDescriptors().empty());
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
}

} // namespace
