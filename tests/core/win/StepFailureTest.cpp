// The Win32 calls of Encrypt and Decrypt, in order (one golden sequence for
// each case), and every one of them failing in turn through the fault seam:
// the error's cause, Windows error and file name, the state the file is
// left in, and that the file was closed. While the file is open, no other
// open of it succeeds, whatever it shares, and everything goes through the
// one handle. The harness is StepFailure.h, the same on Linux; the
// sequences and the tables are this system's.

#include "StepFailure.h"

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

// Every operation opens the file the same way first.
// clang-format off
constexpr GoldenStep kOpenAlone[] = {
    {"full path", Call::fullPath},      // of where the path starts, the names as given
    {"open to look", Call::create},     // for its attributes alone, sharing everything
    {"check type", Call::type},         // what was opened: on a disk,
    {"check attributes", Call::information}, // and no folder, device or volume
    {"reopen", Call::reopen},           // that same file, for reading and writing, without sharing
    {"close look", Call::close},
    {"measure", Call::information},     // its length, through the handle that keeps writers out
};
// clang-format on

// Encrypt of a file of at least 8 bytes, when every step succeeds.
// clang-format off
constexpr GoldenStep kEncryptSteps[] = {
    {"read header", Call::read},
    {"seek to end", Call::seek},
    {"append header", Call::write},
    {"flush header", Call::flush},
    {"seek to start", Call::seek},
    {"write key block", Call::write},
    {"flush key block", Call::flush}, // done means on the disk
    {"close", Call::close},
};
// clang-format on
constexpr auto kEncryptSequence = Joined(kOpenAlone, kEncryptSteps);

// Encrypt of an empty file: the key block in one write.
// clang-format off
constexpr GoldenStep kEmptyEncryptSteps[] = {
    {"read header", Call::read},
    {"write key block", Call::write},
    {"flush key block", Call::flush},
    {"close", Call::close},
};
// clang-format on
constexpr auto kEmptyEncryptSequence = Joined(kOpenAlone, kEmptyEncryptSteps);

// Decrypt with the key the file was locked with.
// clang-format off
constexpr GoldenStep kDecryptSteps[] = {
    {"read stored key", Call::read},
    {"seek to saved header", Call::seek},
    {"read saved header", Call::read},
    {"seek to start", Call::seek},
    {"write restored start", Call::write},
    {"flush", Call::flush},
    {"seek to new end", Call::seek},
    {"cut saved header", Call::setEnd},
    {"flush cut", Call::flush}, // done means on the disk
    {"close", Call::close},
};
// clang-format on
constexpr auto kDecryptSequence = Joined(kOpenAlone, kDecryptSteps);

// Decrypt with a key that does not match: nothing is written.
// clang-format off
constexpr GoldenStep kWrongKeySteps[] = {
    {"read stored key", Call::read},
    {"close", Call::close},
};
// clang-format on
constexpr auto kWrongKeySequence = Joined(kOpenAlone, kWrongKeySteps);

// Tries, before every call between the open for reading and writing and
// the close, to open the file the way a player does; counts what got in.
class Intruder
{
public:
    Intruder(FaultySysCalls& sys, const std::string& path)
        : m_path(LongPath(path))
    {
        sys.BeforeEachCall([this](Call call, std::size_t) {
            if (call == Call::reopen) {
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
            if (call == Call::close)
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
    for (const GoldenCase& c :
         EveryGoldenCase(kEncryptSequence, kEmptyEncryptSequence, kDecryptSequence, kWrongKeySequence)) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "clip.mkv";
        FaultySysCalls sys;
        const Intruder intruder(sys, path);
        ExpectGolden(c, path, sys);

        // The handle that looks is used to look, to reopen, and is closed;
        // everything else goes through the one handle it reopened.
        std::vector<Call> lookCalls;
        HANDLE look = nullptr;
        HANDLE handle = nullptr;
        for (const auto& event : sys.Events()) {
            if (event.handle == nullptr)
                continue;
            if (look == nullptr)
                look = event.handle;
            if (event.handle == look) {
                lookCalls.push_back(event.call);
                continue;
            }
            if (handle == nullptr)
                handle = event.handle;
            EXPECT_EQ(event.handle, handle) << "a call on another handle";
        }
        EXPECT_EQ(lookCalls, (std::vector<Call>{Call::type, Call::information, Call::reopen, Call::close}));
        EXPECT_TRUE(sys.OpenHandles().empty());
        EXPECT_GT(intruder.Tries(), 0);
        EXPECT_EQ(intruder.GotIn(), 0) << "another open got in while the file was open";
        EXPECT_EQ(intruder.OtherRefusals(), 0) << "refused otherwise than by the sharing rule";
    }
}

Golden EncryptSequence()
{
    return kEncryptSequence;
}

Golden DecryptSequence()
{
    return kDecryptSequence;
}

std::string Roundabout(const TempDir& dir, const std::string& name)
{
    const std::string sub = dir / "sub";
    MakeFolder(sub);
    return sub + "\\..\\" + name;
}

void ExpectReleased(const FaultySysCalls& sys, const std::string&, Call)
{
    EXPECT_TRUE(sys.OpenHandles().empty()) << "the file was left open";
}

// What follows a failed call: nothing when no file is open; closing it; or
// first giving the file back what it was: when Encrypt fails, its old
// length (the seek to it, then the cut), and, should the key block's write
// have begun, its own start before that (the seek to it, then the write);
// when Decrypt fails once the restored start is being written, the key
// block back over the start.
const std::vector<Call> kNoCleanUp = {};
const std::vector<Call> kClose = {Call::close};
const std::vector<Call> kUndoAndClose = {Call::seek, Call::setEnd, Call::close};
const std::vector<Call> kPutBackUndoAndClose = {Call::seek, Call::write, Call::seek, Call::setEnd,
                                                Call::close};
const std::vector<Call> kPutBackAndClose = {Call::seek, Call::write, Call::close};
constexpr std::size_t kUndoCut = 1;
constexpr std::size_t kPutBackWrite = 1;

const StepFailure kEncryptFailures[] = {
    {"FullPathFails", Place(kEncryptSequence, "full path"), ERROR_FILENAME_EXCED_RANGE,
     CFileException::badPath, Name::given, State::plain, kNoCleanUp},
    {"LookFails", Place(kEncryptSequence, "open to look"), ERROR_FILE_NOT_FOUND, CFileException::fileNotFound,
     Name::given, State::plain, kNoCleanUp},
    {"LookDenied", Place(kEncryptSequence, "open to look"), ERROR_ACCESS_DENIED, CFileException::accessDenied,
     Name::given, State::plain, kNoCleanUp},
    {"TypeCheckFails", Place(kEncryptSequence, "check type"), ERROR_INVALID_HANDLE,
     CFileException::invalidFile, Name::given, State::plain, kClose},
    {"AttributeCheckFails", Place(kEncryptSequence, "check attributes"), ERROR_IO_DEVICE,
     CFileException::hardIO, Name::given, State::plain, kClose},
    {"OpenDenied", Place(kEncryptSequence, "reopen"), ERROR_ACCESS_DENIED, CFileException::accessDenied,
     Name::given, State::plain, kClose},
    {"OpenWhileOpenElsewhere", Place(kEncryptSequence, "reopen"), ERROR_SHARING_VIOLATION,
     CFileException::sharingViolation, Name::given, State::plain, kClose},
    {"OpenTooManyFiles", Place(kEncryptSequence, "reopen"), ERROR_TOO_MANY_OPEN_FILES,
     CFileException::tooManyOpenFiles, Name::given, State::plain, kClose},
    {"MeasureFails", Place(kEncryptSequence, "measure"), ERROR_IO_DEVICE, CFileException::hardIO, Name::given,
     State::plain, kClose},
    {"HeaderReadFails", Place(kEncryptSequence, "read header"), ERROR_READ_FAULT, CFileException::hardIO,
     Name::full, State::plain, kClose},
    {"HeaderReadLocked", Place(kEncryptSequence, "read header"), ERROR_LOCK_VIOLATION,
     CFileException::lockViolation, Name::full, State::plain, kClose},
    {"SeekToEndFails", Place(kEncryptSequence, "seek to end"), ERROR_SEEK, CFileException::badSeek,
     Name::none, State::plain, kUndoAndClose},
    {"AppendFailsDiskFull", Place(kEncryptSequence, "append header"), ERROR_DISK_FULL,
     CFileException::diskFull, Name::full, State::plain, kUndoAndClose},
    {"AppendIsShort", Place(kEncryptSequence, "append header"), kShort, CFileException::diskFull, Name::full,
     State::plain, kUndoAndClose},
    {"AppendIsShortAndUndoFails", Place(kEncryptSequence, "append header"), kShort, CFileException::diskFull,
     Name::full, State::partHeaderAppended, kUndoAndClose, kUndoCut},
    {"FlushFails", Place(kEncryptSequence, "flush header"), ERROR_WRITE_FAULT, CFileException::hardIO,
     Name::full, State::plain, kUndoAndClose},
    {"FlushFailsAndUndoFails", Place(kEncryptSequence, "flush header"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::full, State::headerAppended, kUndoAndClose, kUndoCut},
    {"SeekToStartFails", Place(kEncryptSequence, "seek to start"), ERROR_NEGATIVE_SEEK,
     CFileException::badSeek, Name::none, State::plain, kUndoAndClose},
    {"KeyBlockWriteFails", Place(kEncryptSequence, "write key block"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::full, State::plain, kPutBackUndoAndClose},
    {"KeyBlockWriteFailsDiskFull", Place(kEncryptSequence, "write key block"), ERROR_DISK_FULL,
     CFileException::diskFull, Name::full, State::plain, kPutBackUndoAndClose},
    {"KeyBlockWriteIsShort", Place(kEncryptSequence, "write key block"), kShort, CFileException::diskFull,
     Name::full, State::plain, kPutBackUndoAndClose},
    // The start cannot go back: the saved header stays, so the file can be mended.
    {"KeyBlockWriteIsShortAndStartCannotGoBack", Place(kEncryptSequence, "write key block"), kShort,
     CFileException::diskFull, Name::full, State::partKeyWritten, kPutBackAndClose, kPutBackWrite},
    // Not on the disk: the file goes back as it was, and the failure is said.
    {"FlushOfKeyBlockFails", Place(kEncryptSequence, "flush key block"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::full, State::plain, kPutBackUndoAndClose},
    // The handle is gone whatever CloseHandle says: nothing is left to clean up.
    {"CloseFails", Place(kEncryptSequence, "close"), ERROR_INVALID_HANDLE, CFileException::invalidFile,
     Name::none, State::locked, kNoCleanUp},
};

INSTANTIATE_TEST_SUITE_P(Steps, EncryptStepFails, testing::ValuesIn(kEncryptFailures), RowName);

const StepFailure kDecryptFailures[] = {
    {"LookFails", Place(kDecryptSequence, "open to look"), ERROR_PATH_NOT_FOUND, CFileException::badPath,
     Name::given, State::lockedUntouched, kNoCleanUp},
    {"OpenDenied", Place(kDecryptSequence, "reopen"), ERROR_ACCESS_DENIED, CFileException::accessDenied,
     Name::given, State::lockedUntouched, kClose},
    {"OpenWhileOpenElsewhere", Place(kDecryptSequence, "reopen"), ERROR_SHARING_VIOLATION,
     CFileException::sharingViolation, Name::given, State::lockedUntouched, kClose},
    {"MeasureFails", Place(kDecryptSequence, "measure"), ERROR_GEN_FAILURE, CFileException::hardIO,
     Name::given, State::lockedUntouched, kClose},
    {"StoredKeyReadFails", Place(kDecryptSequence, "read stored key"), ERROR_CRC, CFileException::hardIO,
     Name::full, State::lockedUntouched, kClose},
    {"SeekToHeaderFails", Place(kDecryptSequence, "seek to saved header"), ERROR_SEEK,
     CFileException::badSeek, Name::none, State::lockedUntouched, kClose},
    {"HeaderReadFails", Place(kDecryptSequence, "read saved header"), ERROR_HANDLE_EOF,
     CFileException::endOfFile, Name::full, State::lockedUntouched, kClose},
    {"SeekToStartFails", Place(kDecryptSequence, "seek to start"), ERROR_SEEK, CFileException::badSeek,
     Name::none, State::lockedUntouched, kClose},
    {"RestoreWriteFails", Place(kDecryptSequence, "write restored start"), ERROR_HANDLE_DISK_FULL,
     CFileException::diskFull, Name::full, State::lockedUntouched, kPutBackAndClose},
    {"RestoreWriteIsShort", Place(kDecryptSequence, "write restored start"), kShort, CFileException::diskFull,
     Name::full, State::lockedUntouched, kPutBackAndClose},
    {"RestoreWriteIsShortAndKeyBlockCannotGoBack", Place(kDecryptSequence, "write restored start"), kShort,
     CFileException::diskFull, Name::full, State::partRestored, kPutBackAndClose, kPutBackWrite},
    {"FlushFails", Place(kDecryptSequence, "flush"), ERROR_WRITE_FAULT, CFileException::hardIO, Name::full,
     State::lockedUntouched, kPutBackAndClose},
    // The report names the file, though the file layer knows only its handle.
    {"SeekToNewEndFails", Place(kDecryptSequence, "seek to new end"), ERROR_NEGATIVE_SEEK,
     CFileException::badSeek, Name::full, State::lockedUntouched, kPutBackAndClose},
    {"CutFails", Place(kDecryptSequence, "cut saved header"), ERROR_WRITE_FAULT, CFileException::hardIO,
     Name::full, State::lockedUntouched, kPutBackAndClose},
    {"CutDenied", Place(kDecryptSequence, "cut saved header"), ERROR_ACCESS_DENIED,
     CFileException::accessDenied, Name::full, State::lockedUntouched, kPutBackAndClose},
    // Another program's view of the file, which no sharing mode keeps out.
    {"CutOfAMappedFile", Place(kDecryptSequence, "cut saved header"), ERROR_USER_MAPPED_FILE,
     CFileException::sharingViolation, Name::full, State::lockedUntouched, kPutBackAndClose},
    {"CutFailsAndKeyBlockCannotGoBack", Place(kDecryptSequence, "cut saved header"), ERROR_WRITE_FAULT,
     CFileException::hardIO, Name::full, State::restoredUncut, kPutBackAndClose, kPutBackWrite},
    // Not on the disk: the saved header goes back at the end, then the key
    // block over the start.
    {"FlushOfCutFails",
     Place(kDecryptSequence, "flush cut"),
     ERROR_WRITE_FAULT,
     CFileException::hardIO,
     Name::full,
     State::lockedUntouched,
     {Call::seek, Call::write, Call::seek, Call::write, Call::close}},
    {"CloseFails", Place(kDecryptSequence, "close"), ERROR_INVALID_HANDLE, CFileException::invalidFile,
     Name::none, State::restored, kNoCleanUp},
};

INSTANTIATE_TEST_SUITE_P(Steps, DecryptStepFails, testing::ValuesIn(kDecryptFailures), RowName);

TEST(EmptyFile, ShortKeyBlockLeavesItEmpty)
{
    ExpectShortKeyBlockLeavesAnEmptyFileEmpty(kEmptyEncryptSequence,
                                              Place(kEmptyEncryptSequence, "write key block"),
                                              {Call::seek, Call::setEnd, Call::close});
}

// The handle that looked is of no more use once the file is reopened: a
// failure to close it changes nothing.
TEST(CloseLook, FailureIsNoError)
{
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, kPlain);
    FaultySysCalls sys;
    sys.FailAt(Place(kEncryptSequence, "close look"), ERROR_INVALID_HANDLE);
    int reports = 0;
    const auto error = CaughtFromOperation(true, path, kKey, reports, sys);
    EXPECT_FALSE(error.has_value()) << error->what();
    EXPECT_EQ(sys.Calls(), CallsOf(kEncryptSequence));
    EXPECT_TRUE(sys.OpenHandles().empty());
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
}

TEST(WrongKey, FailedCloseIsReportedInsteadOfTheKey)
{
    ExpectAFailedCloseReportedInsteadOfTheWrongKey(kWrongKeySequence, Place(kWrongKeySequence, "close"),
                                                   ERROR_INVALID_HANDLE, CFileException::invalidFile);
}

} // namespace
