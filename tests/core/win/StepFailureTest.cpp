// The Win32 calls of Encrypt and Decrypt, in order (one golden sequence
// for each), and every one of them failing in turn through the fault seam:
// the error's cause, Windows error and file name, the state the file is
// left in, and that the file was closed. While the file is open, no other
// open of it succeeds, whatever it shares.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Call = FaultySysCalls::Call;

constexpr DWORD kShort = 0; // error column of a short-write row

const std::string kKey = "Tr4in 9!";
const std::string kPlain = "ORIGINAL" "-the-middle-part-";

// Encrypt's calls on a file of at least 8 bytes, by their place.
enum EncryptStep : std::size_t {
    eFullPath, eLook, eOpen, eType, eMeasure, eReadHeader, eSeekEnd, eAppendHeader, eFlush,
    eSeekStart, eWriteKeyBlock, eClose
};
const std::vector<Call> kEncryptCalls = {
    Call::FullPath, Call::Attributes, Call::Create, Call::Type, Call::Information, Call::Read,
    Call::Seek, Call::Write, Call::Flush, Call::Seek, Call::Write, Call::Close,
};

// Decrypt's calls with the right key, by their place.
enum DecryptStep : std::size_t {
    dFullPath, dLook, dOpen, dType, dMeasure, dReadStoredKey, dSeekHeader, dReadHeader, dSeekStart,
    dRestore, dFlush, dSeekNewEnd, dCut, dClose
};
const std::vector<Call> kDecryptCalls = {
    Call::FullPath, Call::Attributes, Call::Create, Call::Type, Call::Information, Call::Read,
    Call::Seek, Call::Read, Call::Seek, Call::Write, Call::Flush, Call::Seek, Call::SetEnd,
    Call::Close,
};

enum class Name { Given, Full, None };

// What the file holds after the failure.
enum class State {
    Plain,              // untouched plain file
    HeaderAppended,     // plain file + saved header
    PartHeaderAppended, // plain file + the first 3 bytes of the saved header
    PartKeyWritten,     // first 3 bytes of the key block written over the plain file, + saved header
    Locked,             // completely locked
    LockedUntouched,    // locked file as it was before Decrypt
    PartRestored,       // first 3 bytes restored over the key block, length kept
    RestoredUncut,      // first 8 bytes restored, saved header still at the end
    Restored,           // completely unlocked
};

struct StepFailure {
    const char* name;
    std::size_t step; // the place of the failing call in the operation's sequence
    DWORD error;      // kShort: the write writes 3 bytes
    CFileException::Cause cause;
    Name fileName;
    State state;
    // A second fault, for the clean-up after the first one: the place of
    // the failing call in the sequence as it then goes.
    std::size_t alsoAt = 0;
};

void PrintTo(const StepFailure& row, std::ostream* out)
{
    *out << row.name;
}

std::string Expected(State state)
{
    const std::string locked = Locked(kPlain, kKey);
    switch (state) {
    case State::Plain:
    case State::Restored:
        return kPlain;
    case State::HeaderAppended:
    case State::RestoredUncut:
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
    }
    return {};
}

class StepFailureFixture : public testing::TestWithParam<StepFailure>
{
protected:
    // Given in a roundabout form, so that it differs from the full path.
    std::string GivenPath() const { return dir.Path() + "\\sub\\..\\clip.mkv"; }
    std::string FullPath() const { return dir / "clip.mkv"; }

    void Prepare(const std::string& content)
    {
        MakeFolder(dir / "sub");
        WriteFile(FullPath(), content);
        const StepFailure& row = GetParam();
        if (row.error == kShort)
            sys.ShortWriteAt(row.step, 3);
        else
            sys.FailAt(row.step, row.error);
        if (row.alsoAt != 0)
            sys.FailAt(row.alsoAt, ERROR_WRITE_FAULT);
    }

    void Check(const std::optional<CFileException>& error) const
    {
        const StepFailure& row = GetParam();
        ASSERT_TRUE(error.has_value()) << "the failure was not reported";
        EXPECT_EQ(error->m_cause, row.cause);
        EXPECT_EQ(error->m_lOsError, row.error == kShort ? -1 : static_cast<int>(row.error));
        const std::string name = row.fileName == Name::Given ? GivenPath()
            : row.fileName == Name::Full                     ? FullPath()
                                                             : std::string();
        EXPECT_EQ(error->m_strFileName, name);
        EXPECT_EQ(ReadFile(FullPath()), Expected(row.state));
        EXPECT_TRUE(sys.OpenHandles().empty()) << "the file was left open";
    }

    TempDir dir;
    FaultySysCalls sys;
};

std::string RowName(const testing::TestParamInfo<StepFailure>& info)
{
    return info.param.name;
}

const StepFailure kEncryptFailures[] = {
    {"FullPathFails", eFullPath, ERROR_FILENAME_EXCED_RANGE, CFileException::badPath, Name::Given, State::Plain},
    {"LookFails", eLook, ERROR_FILE_NOT_FOUND, CFileException::fileNotFound, Name::Given, State::Plain},
    {"OpenDenied", eOpen, ERROR_ACCESS_DENIED, CFileException::accessDenied, Name::Given, State::Plain},
    {"OpenWhileSharedElsewhere", eOpen, ERROR_SHARING_VIOLATION, CFileException::sharingViolation,
     Name::Given, State::Plain},
    {"OpenTooManyFiles", eOpen, ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles, Name::Given,
     State::Plain},
    {"TypeCheckFails", eType, ERROR_INVALID_HANDLE, CFileException::invalidFile, Name::Given, State::Plain},
    {"MeasureFails", eMeasure, ERROR_IO_DEVICE, CFileException::hardIO, Name::Given, State::Plain},
    {"HeaderReadFails", eReadHeader, ERROR_READ_FAULT, CFileException::hardIO, Name::Full, State::Plain},
    {"HeaderReadLocked", eReadHeader, ERROR_LOCK_VIOLATION, CFileException::lockViolation, Name::Full,
     State::Plain},
    {"SeekToEndFails", eSeekEnd, ERROR_SEEK, CFileException::badSeek, Name::None, State::Plain},
    {"AppendFailsDiskFull", eAppendHeader, ERROR_DISK_FULL, CFileException::diskFull, Name::Full, State::Plain},
    {"AppendIsShort", eAppendHeader, kShort, CFileException::diskFull, Name::Full, State::Plain},
    // After the failed append: the seek to the old length, the cut, the close.
    {"AppendIsShortAndUndoFails", eAppendHeader, kShort, CFileException::diskFull, Name::Full,
     State::PartHeaderAppended, eAppendHeader + 2},
    {"FlushFails", eFlush, ERROR_WRITE_FAULT, CFileException::hardIO, Name::Full, State::Plain},
    {"FlushFailsAndUndoFails", eFlush, ERROR_WRITE_FAULT, CFileException::hardIO, Name::Full,
     State::HeaderAppended, eFlush + 2},
    {"SeekToStartFails", eSeekStart, ERROR_NEGATIVE_SEEK, CFileException::badSeek, Name::None, State::Plain},
    {"KeyBlockWriteFails", eWriteKeyBlock, ERROR_WRITE_FAULT, CFileException::hardIO, Name::Full,
     State::HeaderAppended},
    {"KeyBlockWriteIsShort", eWriteKeyBlock, kShort, CFileException::diskFull, Name::Full, State::PartKeyWritten},
    {"CloseFails", eClose, ERROR_INVALID_HANDLE, CFileException::invalidFile, Name::None, State::Locked},
};

class EncryptStepFails : public StepFailureFixture
{
};

TEST_P(EncryptStepFails, LeavesTheStateOfThatStep)
{
    Prepare(kPlain);
    int reports = 0;
    Check(CaughtFromOperation(true, GivenPath(), kKey, reports, sys));
}

INSTANTIATE_TEST_SUITE_P(Steps, EncryptStepFails, testing::ValuesIn(kEncryptFailures), RowName);

const StepFailure kDecryptFailures[] = {
    {"LookFails", dLook, ERROR_PATH_NOT_FOUND, CFileException::badPath, Name::Given, State::LockedUntouched},
    {"OpenDenied", dOpen, ERROR_ACCESS_DENIED, CFileException::accessDenied, Name::Given,
     State::LockedUntouched},
    {"OpenWhileSharedElsewhere", dOpen, ERROR_SHARING_VIOLATION, CFileException::sharingViolation,
     Name::Given, State::LockedUntouched},
    {"MeasureFails", dMeasure, ERROR_GEN_FAILURE, CFileException::hardIO, Name::Given,
     State::LockedUntouched},
    {"StoredKeyReadFails", dReadStoredKey, ERROR_CRC, CFileException::hardIO, Name::Full,
     State::LockedUntouched},
    {"SeekToHeaderFails", dSeekHeader, ERROR_SEEK, CFileException::badSeek, Name::None,
     State::LockedUntouched},
    {"HeaderReadFails", dReadHeader, ERROR_HANDLE_EOF, CFileException::endOfFile, Name::Full,
     State::LockedUntouched},
    {"SeekToStartFails", dSeekStart, ERROR_SEEK, CFileException::badSeek, Name::None, State::LockedUntouched},
    {"RestoreWriteFails", dRestore, ERROR_HANDLE_DISK_FULL, CFileException::diskFull, Name::Full,
     State::LockedUntouched},
    {"RestoreWriteIsShort", dRestore, kShort, CFileException::diskFull, Name::Full, State::PartRestored},
    {"FlushFails", dFlush, ERROR_WRITE_FAULT, CFileException::hardIO, Name::Full, State::RestoredUncut},
    {"SeekToNewEndFails", dSeekNewEnd, ERROR_NEGATIVE_SEEK, CFileException::badSeek, Name::None,
     State::RestoredUncut},
    {"CutFails", dCut, ERROR_WRITE_FAULT, CFileException::hardIO, Name::None, State::RestoredUncut},
    {"CutDenied", dCut, ERROR_ACCESS_DENIED, CFileException::accessDenied, Name::None, State::RestoredUncut},
    {"CloseFails", dClose, ERROR_INVALID_HANDLE, CFileException::invalidFile, Name::None, State::Restored},
};

class DecryptStepFails : public StepFailureFixture
{
};

TEST_P(DecryptStepFails, LeavesTheStateOfThatStep)
{
    Prepare(Locked(kPlain, kKey));
    int reports = 0;
    Check(CaughtFromOperation(false, GivenPath(), kKey, reports, sys));
    EXPECT_EQ(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, DecryptStepFails, testing::ValuesIn(kDecryptFailures), RowName);

// The golden sequences, run for real; every call on a handle goes to the
// one handle that was opened; and at every call between the open and the
// close, no other open of the file succeeds, not even one that shares
// everything (as a player does).
class Sequence : public testing::Test
{
protected:
    void SetUp() override
    {
        path = dir / "clip.mkv";
        sys.BeforeEachCall([this](Call call, std::size_t) {
            if (call == Call::Create)
                opened = true;
            if (!opened || call == Call::Create)
                return;
            const HANDLE other = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (other != INVALID_HANDLE_VALUE) {
                ::CloseHandle(other);
                ++othersOpened;
            } else {
                lastRefusal = ::GetLastError();
            }
            if (call == Call::Close)
                opened = false;
        });
    }

    void ExpectOneHandleHeldAlone() const
    {
        HANDLE handle = nullptr;
        for (const auto& event : sys.Events()) {
            if (event.handle == nullptr)
                continue;
            if (handle == nullptr)
                handle = event.handle;
            EXPECT_EQ(event.handle, handle);
        }
        EXPECT_EQ(othersOpened, 0) << "another open got in while the file was open";
        EXPECT_EQ(lastRefusal, DWORD{ERROR_SHARING_VIOLATION});
        EXPECT_TRUE(sys.OpenHandles().empty());
    }

    TempDir dir;
    std::string path;
    FaultySysCalls sys;
    bool opened = false;
    int othersOpened = 0;
    DWORD lastRefusal = NO_ERROR;
};

TEST_F(Sequence, EncryptReadsAppendsFlushesThenOverwritesTheStart)
{
    WriteFile(path, kPlain);
    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(true, path, kKey, reports, sys).has_value());
    EXPECT_EQ(sys.Calls(), kEncryptCalls);
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    ExpectOneHandleHeldAlone();
}

TEST_F(Sequence, EncryptOfAnEmptyFileIsOneWrite)
{
    WriteFile(path, "");
    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(true, path, kKey, reports, sys).has_value());
    EXPECT_EQ(sys.Calls(), (std::vector<Call>{Call::FullPath, Call::Attributes, Call::Create, Call::Type,
                                              Call::Information, Call::Read, Call::Write, Call::Close}));
    EXPECT_EQ(ReadFile(path), kKey);
    ExpectOneHandleHeldAlone();
}

TEST_F(Sequence, DecryptRestoresFlushesThenCuts)
{
    WriteFile(path, Locked(kPlain, kKey));
    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(false, path, kKey, reports, sys).has_value());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(sys.Calls(), kDecryptCalls);
    EXPECT_EQ(ReadFile(path), kPlain);
    ExpectOneHandleHeldAlone();
}

TEST_F(Sequence, WrongKeyOnlyReadsTheStoredKey)
{
    WriteFile(path, Locked(kPlain, kKey));
    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(false, path, "wrongKey", reports, sys).has_value());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(sys.Calls(), (std::vector<Call>{Call::FullPath, Call::Attributes, Call::Create, Call::Type,
                                              Call::Information, Call::Read, Call::Close}));
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    ExpectOneHandleHeldAlone();
}

TEST_F(Sequence, FailedCloseAfterAWrongKeyIsReportedInsteadOfTheKey)
{
    WriteFile(path, Locked(kPlain, kKey));
    sys.FailAt(6, ERROR_INVALID_HANDLE); // the close after reading the stored key
    int reports = 0;
    const auto error = CaughtFromOperation(false, path, "wrongKey", reports, sys);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::invalidFile);
    EXPECT_EQ(error->m_strFileName, "");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(sys.OpenHandles().empty());
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
}

} // namespace
