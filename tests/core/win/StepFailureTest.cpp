// The Win32 calls of Encrypt and Decrypt, in order (one golden sequence for
// each case), and every one of them failing in turn through the fault seam:
// the error's cause, Windows error and file name, the state the file is
// left in, and that the file was closed. While the file is open, no other
// open of it succeeds, whatever it shares, and everything goes through the
// one handle.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "GoldenSequence.h"
#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Call = FaultySysCalls::Call;

using GoldenStep = GoldenStepOf<Call>;

using Golden = std::span<const GoldenStep>;

// Encrypt of a file of at least 8 bytes, when every step succeeds.
// clang-format off
constexpr GoldenStep kEncryptSequence[] = {
    {"full path", Call::FullPath},
    {"look", Call::Attributes}, // what the path is, before anything is opened
    {"open", Call::Create},     // without sharing
    {"check type", Call::Type},
    {"measure", Call::Information}, // what was opened, and its length
    {"read header", Call::Read},
    {"seek to end", Call::Seek},
    {"append header", Call::Write},
    {"flush header", Call::Flush},
    {"seek to start", Call::Seek},
    {"write key block", Call::Write},
    {"close", Call::Close},
};
// clang-format on

// Encrypt of an empty file: the key block in one write.
// clang-format off
constexpr GoldenStep kEmptyEncryptSequence[] = {
    {"full path", Call::FullPath},
    {"look", Call::Attributes},
    {"open", Call::Create},
    {"check type", Call::Type},
    {"measure", Call::Information},
    {"read header", Call::Read},
    {"write key block", Call::Write},
    {"close", Call::Close},
};
// clang-format on

// Decrypt with the key the file was locked with.
// clang-format off
constexpr GoldenStep kDecryptSequence[] = {
    {"full path", Call::FullPath},
    {"look", Call::Attributes},
    {"open", Call::Create},
    {"check type", Call::Type},
    {"measure", Call::Information},
    {"read stored key", Call::Read},
    {"seek to saved header", Call::Seek},
    {"read saved header", Call::Read},
    {"seek to start", Call::Seek},
    {"write restored start", Call::Write},
    {"flush", Call::Flush},
    {"seek to new end", Call::Seek},
    {"cut saved header", Call::SetEnd},
    {"close", Call::Close},
};
// clang-format on

// Decrypt with a key that does not match: nothing is written.
// clang-format off
constexpr GoldenStep kWrongKeySequence[] = {
    {"full path", Call::FullPath},
    {"look", Call::Attributes},
    {"open", Call::Create},
    {"check type", Call::Type},
    {"measure", Call::Information},
    {"read stored key", Call::Read},
    {"close", Call::Close},
};
// clang-format on

const std::string kKey = "Tr4in 9!";
const std::string kPlain = "ORIGINAL"
                           "-the-middle-part-";

struct GoldenCase {
    const char* name;
    bool encrypt;
    std::string content;
    std::string key;
    int reports;
    std::string after;
    Golden sequence;
};

// Tries, before every call between the open and the close, to open the
// file the way a player does; counts what got in.
class Intruder
{
public:
    Intruder(FaultySysCalls& sys, const std::string& path)
        : m_path(LongPath(path))
    {
        sys.BeforeEachCall([this](Call call, std::size_t) {
            if (call == Call::Create) {
                m_open = true;
                return;
            }
            if (!m_open)
                return;
            const HANDLE other = ::CreateFileW(m_path.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ++m_tries;
            if (other != INVALID_HANDLE_VALUE) {
                ::CloseHandle(other);
                ++m_gotIn;
            } else if (::GetLastError() != ERROR_SHARING_VIOLATION) {
                ++m_otherRefusals;
            }
            if (call == Call::Close)
                m_open = false;
        });
    }

    int Tries() const { return m_tries; }
    int GotIn() const { return m_gotIn; }
    int OtherRefusals() const { return m_otherRefusals; }

private:
    std::wstring m_path;
    bool m_open = false;
    int m_tries = 0;
    int m_gotIn = 0;
    int m_otherRefusals = 0;
};

TEST(GoldenSequence, EachOperationMakesExactlyTheseCallsOnOneHandleHeldAlone)
{
    const GoldenCase cases[] = {
        {"Encrypt", true, kPlain, kKey, 0, Locked(kPlain, kKey), kEncryptSequence},
        {"EncryptAnEmptyFile", true, "", kKey, 0, kKey, kEmptyEncryptSequence},
        {"Decrypt", false, Locked(kPlain, kKey), kKey, 0, kPlain, kDecryptSequence},
        {"DecryptWithAWrongKey", false, Locked(kPlain, kKey), "wrongKey", 1, Locked(kPlain, kKey),
         kWrongKeySequence},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "clip.mkv";
        WriteFile(path, c.content);
        FaultySysCalls sys;
        const Intruder intruder(sys, path);
        int reports = 0;
        const auto error = CaughtFromOperation(c.encrypt, path, c.key, reports, sys);
        EXPECT_FALSE(error.has_value()) << error->what();
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(sys.Calls(), CallsOf(c.sequence));
        EXPECT_EQ(ReadFile(path), c.after);

        HANDLE handle = nullptr;
        for (const auto& event : sys.Events()) {
            if (event.handle == nullptr)
                continue;
            if (handle == nullptr)
                handle = event.handle;
            EXPECT_EQ(event.handle, handle) << "a call on another handle";
        }
        EXPECT_TRUE(sys.OpenHandles().empty());
        EXPECT_GT(intruder.Tries(), 0);
        EXPECT_EQ(intruder.GotIn(), 0) << "another open got in while the file was open";
        EXPECT_EQ(intruder.OtherRefusals(), 0) << "refused otherwise than by the sharing rule";
    }
}

constexpr DWORD kShort = 0; // error column of a short-write row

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
    std::size_t step; // its place in the operation's golden sequence
    DWORD error;      // kShort: the write writes 3 bytes
    CFileException::Cause cause;
    Name fileName;
    State state;
    // The calls after the failed one, which clean up.
    std::vector<Call> cleanUp;
    // The place among them of one that fails too (ERROR_WRITE_FAULT).
    std::optional<std::size_t> cleanUpFailsAt = std::nullopt;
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

    void Prepare(const std::string& content, Golden golden)
    {
        MakeFolder(dir / "sub");
        WriteFile(FullPath(), content);
        const StepFailure& row = GetParam();
        ASSERT_LT(row.step, golden.size());
        if (row.error == kShort) {
            ASSERT_EQ(golden[row.step].call, Call::Write) << "only a write can be short";
            sys.ShortWriteAt(row.step, 3);
        } else {
            sys.FailAt(row.step, row.error);
        }
        if (row.cleanUpFailsAt)
            sys.FailAt(row.step + 1 + *row.cleanUpFailsAt, ERROR_WRITE_FAULT);
    }

    void Check(const std::optional<CFileException>& error, Golden golden) const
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

        // The calls up to the failed step, then the clean-up, and nothing else.
        std::vector<Call> calls = CallsOf(golden.first(row.step + 1));
        calls.insert(calls.end(), row.cleanUp.begin(), row.cleanUp.end());
        EXPECT_EQ(sys.Calls(), calls) << "failing at \"" << golden[row.step].name << '"';
    }

    TempDir dir;
    FaultySysCalls sys;
};

std::string RowName(const testing::TestParamInfo<StepFailure>& info)
{
    return info.param.name;
}

// What follows a failed call: nothing when no file is open; closing it; or,
// when Encrypt fails before the key block is written, first giving the file
// its old length back (the seek to it, then the cut).
const std::vector<Call> kNoCleanUp = {};
const std::vector<Call> kClose = {Call::Close};
const std::vector<Call> kUndoAndClose = {Call::Seek, Call::SetEnd, Call::Close};
// When Encrypt fails at the key block: its own start back, then its old
// length; when Decrypt fails after it began to restore the start: the key
// block back.
const std::vector<Call> kPutBackUndoAndClose = {Call::Seek, Call::Write, Call::Seek, Call::SetEnd, Call::Close};
const std::vector<Call> kPutBackAndClose = {Call::Seek, Call::Write, Call::Close};
constexpr std::size_t kUndoCut = 1;
constexpr std::size_t kPutBackWrite = 1;

const StepFailure kEncryptFailures[] = {
    {"FullPathFails", Place(kEncryptSequence, "full path"), ERROR_FILENAME_EXCED_RANGE,
     CFileException::badPath, Name::Given, State::Plain, kNoCleanUp},
    {"LookFails", Place(kEncryptSequence, "look"), ERROR_FILE_NOT_FOUND, CFileException::fileNotFound,
     Name::Given, State::Plain, kNoCleanUp},
    {"OpenDenied", Place(kEncryptSequence, "open"), ERROR_ACCESS_DENIED, CFileException::accessDenied,
     Name::Given, State::Plain, kNoCleanUp},
    {"OpenWhileOpenElsewhere", Place(kEncryptSequence, "open"), ERROR_SHARING_VIOLATION,
     CFileException::sharingViolation, Name::Given, State::Plain, kNoCleanUp},
    {"OpenTooManyFiles", Place(kEncryptSequence, "open"), ERROR_TOO_MANY_OPEN_FILES,
     CFileException::tooManyOpenFiles, Name::Given, State::Plain, kNoCleanUp},
    {"TypeCheckFails", Place(kEncryptSequence, "check type"), ERROR_INVALID_HANDLE,
     CFileException::invalidFile, Name::Given, State::Plain, kClose},
    {"MeasureFails", Place(kEncryptSequence, "measure"), ERROR_IO_DEVICE, CFileException::hardIO, Name::Given,
     State::Plain, kClose},
    {"HeaderReadFails", Place(kEncryptSequence, "read header"), ERROR_READ_FAULT, CFileException::hardIO,
     Name::Full, State::Plain, kClose},
    {"HeaderReadLocked", Place(kEncryptSequence, "read header"), ERROR_LOCK_VIOLATION,
     CFileException::lockViolation, Name::Full, State::Plain, kClose},
    {"SeekToEndFails", Place(kEncryptSequence, "seek to end"), ERROR_SEEK, CFileException::badSeek,
     Name::None, State::Plain, kUndoAndClose},
    {"AppendFailsDiskFull", Place(kEncryptSequence, "append header"), ERROR_DISK_FULL,
     CFileException::diskFull, Name::Full, State::Plain, kUndoAndClose},
    {"AppendIsShort", Place(kEncryptSequence, "append header"), kShort, CFileException::diskFull, Name::Full,
     State::Plain, kUndoAndClose},
    {"AppendIsShortAndUndoFails", Place(kEncryptSequence, "append header"), kShort, CFileException::diskFull,
     Name::Full, State::PartHeaderAppended, kUndoAndClose, kUndoCut},
    {"FlushFails", Place(kEncryptSequence, "flush header"), ERROR_WRITE_FAULT, CFileException::hardIO,
     Name::Full, State::Plain, kUndoAndClose},
    {"FlushFailsAndUndoFails", Place(kEncryptSequence, "flush header"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::Full, State::HeaderAppended, kUndoAndClose, kUndoCut},
    {"SeekToStartFails", Place(kEncryptSequence, "seek to start"), ERROR_NEGATIVE_SEEK,
     CFileException::badSeek, Name::None, State::Plain, kUndoAndClose},
    {"KeyBlockWriteFails", Place(kEncryptSequence, "write key block"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::Full, State::Plain, kPutBackUndoAndClose},
    {"KeyBlockWriteIsShort", Place(kEncryptSequence, "write key block"), kShort, CFileException::diskFull,
     Name::Full, State::Plain, kPutBackUndoAndClose},
    // The start cannot go back: the saved header stays, so the file can be mended.
    {"KeyBlockWriteIsShortAndStartCannotGoBack", Place(kEncryptSequence, "write key block"), kShort,
     CFileException::diskFull, Name::Full, State::PartKeyWritten, kPutBackAndClose, kPutBackWrite},
    // The handle is gone whatever CloseHandle says: nothing is left to clean up.
    {"CloseFails", Place(kEncryptSequence, "close"), ERROR_INVALID_HANDLE, CFileException::invalidFile,
     Name::None, State::Locked, kNoCleanUp},
};

class EncryptStepFails : public StepFailureFixture
{};

TEST_P(EncryptStepFails, LeavesTheStateOfThatStep)
{
    Prepare(kPlain, kEncryptSequence);
    int reports = 0;
    Check(CaughtFromOperation(true, GivenPath(), kKey, reports, sys), kEncryptSequence);
}

INSTANTIATE_TEST_SUITE_P(Steps, EncryptStepFails, testing::ValuesIn(kEncryptFailures), RowName);

const StepFailure kDecryptFailures[] = {
    {"LookFails", Place(kDecryptSequence, "look"), ERROR_PATH_NOT_FOUND, CFileException::badPath, Name::Given,
     State::LockedUntouched, kNoCleanUp},
    {"OpenDenied", Place(kDecryptSequence, "open"), ERROR_ACCESS_DENIED, CFileException::accessDenied,
     Name::Given, State::LockedUntouched, kNoCleanUp},
    {"OpenWhileOpenElsewhere", Place(kDecryptSequence, "open"), ERROR_SHARING_VIOLATION,
     CFileException::sharingViolation, Name::Given, State::LockedUntouched, kNoCleanUp},
    {"MeasureFails", Place(kDecryptSequence, "measure"), ERROR_GEN_FAILURE, CFileException::hardIO,
     Name::Given, State::LockedUntouched, kClose},
    {"StoredKeyReadFails", Place(kDecryptSequence, "read stored key"), ERROR_CRC, CFileException::hardIO,
     Name::Full, State::LockedUntouched, kClose},
    {"SeekToHeaderFails", Place(kDecryptSequence, "seek to saved header"), ERROR_SEEK,
     CFileException::badSeek, Name::None, State::LockedUntouched, kClose},
    {"HeaderReadFails", Place(kDecryptSequence, "read saved header"), ERROR_HANDLE_EOF,
     CFileException::endOfFile, Name::Full, State::LockedUntouched, kClose},
    {"SeekToStartFails", Place(kDecryptSequence, "seek to start"), ERROR_SEEK, CFileException::badSeek,
     Name::None, State::LockedUntouched, kClose},
    {"RestoreWriteFails", Place(kDecryptSequence, "write restored start"), ERROR_HANDLE_DISK_FULL,
     CFileException::diskFull, Name::Full, State::LockedUntouched, kPutBackAndClose},
    {"RestoreWriteIsShort", Place(kDecryptSequence, "write restored start"), kShort, CFileException::diskFull,
     Name::Full, State::LockedUntouched, kPutBackAndClose},
    {"FlushFails", Place(kDecryptSequence, "flush"), ERROR_WRITE_FAULT, CFileException::hardIO, Name::Full,
     State::LockedUntouched, kPutBackAndClose},
    // The report names the file, though the file layer knows only its handle.
    {"SeekToNewEndFails", Place(kDecryptSequence, "seek to new end"), ERROR_NEGATIVE_SEEK,
     CFileException::badSeek, Name::Full, State::LockedUntouched, kPutBackAndClose},
    {"CutFails", Place(kDecryptSequence, "cut saved header"), ERROR_WRITE_FAULT, CFileException::hardIO,
     Name::Full, State::LockedUntouched, kPutBackAndClose},
    {"CutDenied", Place(kDecryptSequence, "cut saved header"), ERROR_ACCESS_DENIED,
     CFileException::accessDenied, Name::Full, State::LockedUntouched, kPutBackAndClose},
    {"CutFailsAndKeyBlockCannotGoBack", Place(kDecryptSequence, "cut saved header"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::Full, State::RestoredUncut, kPutBackAndClose, kPutBackWrite},
    {"CloseFails", Place(kDecryptSequence, "close"), ERROR_INVALID_HANDLE, CFileException::invalidFile,
     Name::None, State::Restored, kNoCleanUp},
};

class DecryptStepFails : public StepFailureFixture
{};

TEST_P(DecryptStepFails, LeavesTheStateOfThatStep)
{
    Prepare(Locked(kPlain, kKey), kDecryptSequence);
    int reports = 0;
    Check(CaughtFromOperation(false, GivenPath(), kKey, reports, sys), kDecryptSequence);
    EXPECT_EQ(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, DecryptStepFails, testing::ValuesIn(kDecryptFailures), RowName);

TEST(EmptyFile, ShortKeyBlockLeavesItEmpty)
{
    TempDir dir;
    const std::string path = dir / "empty.mkv";
    WriteFile(path, "");
    FaultySysCalls sys;
    sys.ShortWriteAt(Place(kEmptyEncryptSequence, "write key block"), 3);
    int reports = 0;
    const auto error = CaughtFromOperation(true, path, kKey, reports, sys);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::diskFull);
    EXPECT_EQ(error->m_lOsError, -1);
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(ReadFile(path), "");
    std::vector<Call> calls = CallsOf(kEmptyEncryptSequence);
    calls.insert(calls.end() - 1, {Call::Seek, Call::SetEnd});
    EXPECT_EQ(sys.Calls(), calls);
    EXPECT_TRUE(sys.OpenHandles().empty());
}

TEST(WrongKey, FailedCloseIsReportedInsteadOfTheKey)
{
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, Locked(kPlain, kKey));
    FaultySysCalls sys;
    sys.FailAt(Place(kWrongKeySequence, "close"), ERROR_INVALID_HANDLE);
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
