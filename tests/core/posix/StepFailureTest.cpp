// Every step of Encrypt and Decrypt failing in turn, through the fault
// seam around the real system calls: the error's cause, system error and
// file name, the state the file is left in, and that the file was closed.
// Also the order of the flushes and the handle everything goes through.
//
// The system calls of each operation are asserted once, whole and in order
// (the golden sequences), and each failing step is named by its place there:
// a call added to an operation fails the golden test loudly, instead of
// quietly moving the failure rows onto other steps. The harness is
// StepFailure.h, the same on Windows; the sequences and the tables are this
// system's.

#include "StepFailure.h"

#include "ChildProcess.h"

#include "File.h"
#include "core/FailureText.h"
#include "core/FileLockSeam.h"
#include "core/KeyBlock.h"
#include "core/SignalHold.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Every operation opens and holds the file the same way first.
// clang-format off
constexpr GoldenStep kOpenAndHold[] = {
    {"open to look", Call::open}, // O_PATH: opens nothing for reading or writing
    {"look", Call::fstat},        // what was opened
    {"open", Call::reopen},       // that same file, for reading and writing
    {"close the look", Call::close},
    {"lease", Call::lease}, // granted only while nothing else has the file open
    {"lock", Call::flock},
    {"record lock", Call::recordLock},
    {"measure", Call::fstat}, // what was opened, and its length
};
// clang-format on

// Encrypt, when every step succeeds.
// clang-format off
constexpr GoldenStep kEncryptSteps[] = {
    {"read header", Call::pread},
    {"append header", Call::pwrite},
    {"flush header", Call::fdatasync},
    {"write key block", Call::pwrite},
    {"flush key block", Call::fdatasync}, // done means on the disk
    {"close", Call::close},
};
// clang-format on
constexpr auto kEncryptSequence = Joined(kOpenAndHold, kEncryptSteps);

// Encrypt of an empty file: the key block in one write, so that the file is
// only ever empty or locked.
// clang-format off
constexpr GoldenStep kEmptyEncryptSteps[] = {
    {"read header", Call::pread},
    {"write key block", Call::pwrite},
    {"flush key block", Call::fdatasync},
    {"close", Call::close},
};
// clang-format on
constexpr auto kEmptyEncryptSequence = Joined(kOpenAndHold, kEmptyEncryptSteps);

// Decrypt with the key the file was locked with.
// clang-format off
constexpr GoldenStep kDecryptSteps[] = {
    {"read stored key", Call::pread},
    {"read saved header", Call::pread},
    {"write restored start", Call::pwrite},
    {"flush", Call::fdatasync},
    {"cut saved header", Call::ftruncate},
    {"flush cut", Call::fdatasync}, // done means on the disk
    {"close", Call::close},
};
// clang-format on
constexpr auto kDecryptSequence = Joined(kOpenAndHold, kDecryptSteps);

// Decrypt with a key that does not match: nothing is written.
// clang-format off
constexpr GoldenStep kWrongKeySteps[] = {
    {"read stored key", Call::pread},
    {"close", Call::close},
};
// clang-format on
constexpr auto kWrongKeySequence = Joined(kOpenAndHold, kWrongKeySteps);

TEST(GoldenSequence, EachOperationMakesExactlyTheseCalls)
{
    for (const GoldenCase& c :
         EveryGoldenCase(kEncryptSequence, kEmptyEncryptSequence, kDecryptSequence, kWrongKeySequence)) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FaultySysCalls sys;
        ExpectGolden(c, dir / "clip.mkv", sys);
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
    std::filesystem::create_directories(dir / "sub");
    return dir.Path() + "/sub/../" + name;
}

// Nothing open, no lease or lock left behind, and a close for every open
// that succeeded.
void ExpectReleased(const FaultySysCalls& sys, const std::string& path, Call failed)
{
    EXPECT_TRUE(sys.OpenDescriptors().empty()) << "the file was left open";
    EXPECT_EQ(TryToHoldExclusively(path), "") << "a lease or lock was left behind";
    EXPECT_EQ(sys.Count(Call::close),
              sys.Count(Call::open) + sys.Count(Call::reopen)
                  - (failed == Call::open || failed == Call::reopen));
}

// The first call after a failed one that fails too.
constexpr std::size_t kUndoCut = 0;
constexpr std::size_t kPutBackWrite = 0;

// What follows a failed call: nothing when no file is open; closing it; when
// Encrypt fails before the key block is written, first giving the file its
// old length back; when it fails at the key block, its own start, then its
// old length; when Decrypt fails after it began to restore the start,
// putting the key block back.
const std::vector<Call> kNoCleanUp = {};
const std::vector<Call> kClose = {Call::close};
const std::vector<Call> kUndoAndClose = {Call::ftruncate, Call::close};
const std::vector<Call> kPutBackUndoAndClose = {Call::pwrite, Call::ftruncate, Call::close};
const std::vector<Call> kPutBackAndClose = {Call::pwrite, Call::close};

const StepFailure kEncryptFailures[] = {
    {"OpenToLookFails", Place(kEncryptSequence, "open to look"), ENOENT, CFileException::fileNotFound,
     Name::given, State::plain, kNoCleanUp},
    {"OpenToLookTooManyFiles", Place(kEncryptSequence, "open to look"), EMFILE,
     CFileException::tooManyOpenFiles, Name::given, State::plain, kNoCleanUp},
    {"LookFails", Place(kEncryptSequence, "look"), EIO, CFileException::hardIO, Name::given, State::plain,
     kClose},
    {"OpenDenied", Place(kEncryptSequence, "open"), EACCES, CFileException::accessDenied, Name::given,
     State::plain, kClose},
    {"OpenTooManyFiles", Place(kEncryptSequence, "open"), EMFILE, CFileException::tooManyOpenFiles,
     Name::given, State::plain, kClose},
    {"LeaseRefusedFileOpenElsewhere", Place(kEncryptSequence, "lease"), EAGAIN,
     CFileException::sharingViolation, Name::given, State::plain, kClose},
    {"LeaseRefusedBusy", Place(kEncryptSequence, "lease"), EBUSY, CFileException::sharingViolation,
     Name::given, State::plain, kClose},
    {"LeaseNoLocksLeft", Place(kEncryptSequence, "lease"), ENOLCK, CFileException::lockViolation, Name::given,
     State::plain, kClose},
    {"LockHeldElsewhere", Place(kEncryptSequence, "lock"), EWOULDBLOCK, CFileException::sharingViolation,
     Name::given, State::plain, kClose},
    {"LockNoLockService", Place(kEncryptSequence, "lock"), ENOLCK, CFileException::lockViolation, Name::given,
     State::plain, kClose},
    {"LockNotSupported", Place(kEncryptSequence, "lock"), EOPNOTSUPP, CFileException::lockViolation,
     Name::given, State::plain, kClose},
    {"RecordLockHeldElsewhere", Place(kEncryptSequence, "record lock"), EAGAIN,
     CFileException::sharingViolation, Name::given, State::plain, kClose},
    {"RecordLockHeldElsewhereSaidAsDenied", Place(kEncryptSequence, "record lock"), EACCES,
     CFileException::sharingViolation, Name::given, State::plain, kClose},
    {"RecordLockNoLockService", Place(kEncryptSequence, "record lock"), ENOLCK, CFileException::lockViolation,
     Name::given, State::plain, kClose},
    {"RecordLockNotSupported", Place(kEncryptSequence, "record lock"), EOPNOTSUPP,
     CFileException::lockViolation, Name::given, State::plain, kClose},
    {"CheckOfOpenedFileFails", Place(kEncryptSequence, "measure"), EIO, CFileException::hardIO, Name::given,
     State::plain, kClose},
    {"HeaderReadFails", Place(kEncryptSequence, "read header"), EIO, CFileException::hardIO, Name::full,
     State::plain, kClose},
    {"AppendFailsDiskFull", Place(kEncryptSequence, "append header"), ENOSPC, CFileException::diskFull,
     Name::full, State::plain, kUndoAndClose},
    {"AppendIsShort", Place(kEncryptSequence, "append header"), kShort, CFileException::diskFull, Name::full,
     State::plain, kUndoAndClose},
    {"AppendIsShortAndUndoFails", Place(kEncryptSequence, "append header"), kShort, CFileException::diskFull,
     Name::full, State::partHeaderAppended, kUndoAndClose, kUndoCut},
    {"FlushFails", Place(kEncryptSequence, "flush header"), EIO, CFileException::hardIO, Name::full,
     State::plain, kUndoAndClose},
    {"FlushFailsAndUndoFails", Place(kEncryptSequence, "flush header"), EIO, CFileException::hardIO,
     Name::full, State::headerAppended, kUndoAndClose, kUndoCut},
    {"KeyBlockWriteFails", Place(kEncryptSequence, "write key block"), EIO, CFileException::hardIO,
     Name::full, State::plain, kPutBackUndoAndClose},
    {"KeyBlockWriteFailsDiskFull", Place(kEncryptSequence, "write key block"), ENOSPC,
     CFileException::diskFull, Name::full, State::plain, kPutBackUndoAndClose},
    {"KeyBlockWriteIsShort", Place(kEncryptSequence, "write key block"), kShort, CFileException::diskFull,
     Name::full, State::plain, kPutBackUndoAndClose},
    // The start cannot go back: the saved header stays, so the file can be mended.
    {"KeyBlockWriteIsShortAndStartCannotGoBack", Place(kEncryptSequence, "write key block"), kShort,
     CFileException::diskFull, Name::full, State::partKeyWritten, kPutBackAndClose, kPutBackWrite},
    // Not on the disk: the file goes back as it was, and the failure is said.
    {"FlushOfKeyBlockFails", Place(kEncryptSequence, "flush key block"), EIO, CFileException::hardIO,
     Name::full, State::plain, kPutBackUndoAndClose},
    {"FlushOfKeyBlockFailsAndStartCannotGoBack", Place(kEncryptSequence, "flush key block"), EIO,
     CFileException::hardIO, Name::full, State::locked, kPutBackAndClose, kPutBackWrite},
    // The descriptor is gone whatever close says: nothing is left to clean up.
    {"CloseFails", Place(kEncryptSequence, "close"), EIO, CFileException::hardIO, Name::none, State::locked,
     kNoCleanUp},
};

INSTANTIATE_TEST_SUITE_P(Steps, EncryptStepFails, testing::ValuesIn(kEncryptFailures), RowName);

const StepFailure kDecryptFailures[] = {
    {"OpenToLookFails", Place(kDecryptSequence, "open to look"), ENOENT, CFileException::fileNotFound,
     Name::given, State::lockedUntouched, kNoCleanUp},
    {"LookFails", Place(kDecryptSequence, "look"), EIO, CFileException::hardIO, Name::given,
     State::lockedUntouched, kClose},
    {"OpenDenied", Place(kDecryptSequence, "open"), EROFS, CFileException::accessDenied, Name::given,
     State::lockedUntouched, kClose},
    {"LeaseRefusedFileOpenElsewhere", Place(kDecryptSequence, "lease"), EAGAIN,
     CFileException::sharingViolation, Name::given, State::lockedUntouched, kClose},
    {"LockHeldElsewhere", Place(kDecryptSequence, "lock"), EWOULDBLOCK, CFileException::sharingViolation,
     Name::given, State::lockedUntouched, kClose},
    {"LockNoLockService", Place(kDecryptSequence, "lock"), ENOLCK, CFileException::lockViolation, Name::given,
     State::lockedUntouched, kClose},
    {"RecordLockHeldElsewhere", Place(kDecryptSequence, "record lock"), EAGAIN,
     CFileException::sharingViolation, Name::given, State::lockedUntouched, kClose},
    {"RecordLockNotSupported", Place(kDecryptSequence, "record lock"), EOPNOTSUPP,
     CFileException::lockViolation, Name::given, State::lockedUntouched, kClose},
    {"CheckOfOpenedFileFails", Place(kDecryptSequence, "measure"), EIO, CFileException::hardIO, Name::given,
     State::lockedUntouched, kClose},
    {"StoredKeyReadFails", Place(kDecryptSequence, "read stored key"), EIO, CFileException::hardIO,
     Name::full, State::lockedUntouched, kClose},
    {"HeaderReadFails", Place(kDecryptSequence, "read saved header"), EIO, CFileException::hardIO, Name::full,
     State::lockedUntouched, kClose},
    {"RestoreWriteFails", Place(kDecryptSequence, "write restored start"), ENOSPC, CFileException::diskFull,
     Name::full, State::lockedUntouched, kPutBackAndClose},
    {"RestoreWriteIsShort", Place(kDecryptSequence, "write restored start"), kShort, CFileException::diskFull,
     Name::full, State::lockedUntouched, kPutBackAndClose},
    {"RestoreWriteIsShortAndKeyBlockCannotGoBack", Place(kDecryptSequence, "write restored start"), kShort,
     CFileException::diskFull, Name::full, State::partRestored, kPutBackAndClose, kPutBackWrite},
    {"FlushFails", Place(kDecryptSequence, "flush"), EIO, CFileException::hardIO, Name::full,
     State::lockedUntouched, kPutBackAndClose},
    // The report names the file, though the file layer knows only its handle.
    {"ShorteningFails", Place(kDecryptSequence, "cut saved header"), EIO, CFileException::hardIO, Name::full,
     State::lockedUntouched, kPutBackAndClose},
    {"ShorteningDenied", Place(kDecryptSequence, "cut saved header"), EPERM, CFileException::accessDenied,
     Name::full, State::lockedUntouched, kPutBackAndClose},
    {"ShorteningFailsAndKeyBlockCannotGoBack", Place(kDecryptSequence, "cut saved header"), EIO,
     CFileException::hardIO, Name::full, State::restoredUncut, kPutBackAndClose, kPutBackWrite},
    // Not on the disk: the saved header goes back at the end, then the key
    // block over the start; should the first not go back, the file stays
    // restored (whole), and the failure is said.
    {"FlushOfCutFails",
     Place(kDecryptSequence, "flush cut"),
     EIO,
     CFileException::hardIO,
     Name::full,
     State::lockedUntouched,
     {Call::pwrite, Call::pwrite, Call::close}},
    {"FlushOfCutFailsAndSavedHeaderCannotGoBack", Place(kDecryptSequence, "flush cut"), EIO,
     CFileException::hardIO, Name::full, State::restored, kPutBackAndClose, kPutBackWrite},
    {"CloseFails", Place(kDecryptSequence, "close"), EIO, CFileException::hardIO, Name::none, State::restored,
     kNoCleanUp},
};

INSTANTIATE_TEST_SUITE_P(Steps, DecryptStepFails, testing::ValuesIn(kDecryptFailures), RowName);

// Where the system gives no lease (EINVAL: the filesystem has none; EACCES:
// someone else's file and no capability to lease it), both operations go on
// under the two locks, with the same calls as ever.
TEST(NoLease, OperationsGoOnUnderTheTwoLocks)
{
    for (const int error : {EINVAL, EACCES}) {
        SCOPED_TRACE(error);
        TempDir dir;
        const std::string path = dir / "clip.mkv";
        WriteFile(path, kPlain);

        FaultySysCalls encryptSys;
        encryptSys.FailAt(Place(kEncryptSequence, "lease"), error);
        const auto encryptError = CaughtFileError([&] { EncryptFile(path, kKey, encryptSys); });
        EXPECT_FALSE(encryptError.has_value()) << encryptError->what();
        EXPECT_EQ(encryptSys.Calls(), CallsOf(kEncryptSequence));
        EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));

        FaultySysCalls decryptSys;
        decryptSys.FailAt(Place(kDecryptSequence, "lease"), error);
        int reports = 0;
        const auto decryptError = CaughtFileError([&] {
            if (DecryptFile(path, kKey, decryptSys) == DecryptResult::invalidKey)
                ++reports;
        });
        EXPECT_FALSE(decryptError.has_value()) << decryptError->what();
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(decryptSys.Calls(), CallsOf(kDecryptSequence));
        EXPECT_EQ(ReadFile(path), kPlain);
        EXPECT_TRUE(encryptSys.OpenDescriptors().empty() && decryptSys.OpenDescriptors().empty());
    }
}

TEST(EmptyFile, ShortKeyBlockLeavesItEmpty)
{
    ExpectShortKeyBlockLeavesAnEmptyFileEmpty(kEmptyEncryptSequence,
                                              Place(kEmptyEncryptSequence, "write key block"),
                                              {Call::ftruncate, Call::close});
}

// An interrupted call is repeated, and the operation completes. A close is
// not repeated: the descriptor is gone whatever close says.
struct Interruption {
    const char* name;
    std::optional<std::size_t> encryptStep; // none: Encrypt makes no such call
    std::size_t decryptStep;
    bool repeated = true;
};

const Interruption kInterruptions[] = {
    {"OpenToLook", Place(kEncryptSequence, "open to look"), Place(kDecryptSequence, "open to look")},
    {"Open", Place(kEncryptSequence, "open"), Place(kDecryptSequence, "open")},
    {"Flock", Place(kEncryptSequence, "lock"), Place(kDecryptSequence, "lock")},
    {"RecordLock", Place(kEncryptSequence, "record lock"), Place(kDecryptSequence, "record lock")},
    {"Read", Place(kEncryptSequence, "read header"), Place(kDecryptSequence, "read stored key")},
    {"Write", Place(kEncryptSequence, "append header"), Place(kDecryptSequence, "write restored start")},
    {"Fdatasync", Place(kEncryptSequence, "flush header"), Place(kDecryptSequence, "flush")},
    {"Ftruncate", std::nullopt, Place(kDecryptSequence, "cut saved header")},
    {"Close", Place(kEncryptSequence, "close"), Place(kDecryptSequence, "close"), false},
};

void PrintTo(const Interruption& row, std::ostream* out)
{
    *out << row.name;
}

// The golden calls with the one at place made twice.
std::vector<Call> WithRepeat(Golden golden, std::size_t place)
{
    std::vector<Call> calls = CallsOf(golden);
    calls.insert(calls.begin() + static_cast<std::ptrdiff_t>(place), golden[place].call);
    return calls;
}

class Interrupted : public testing::TestWithParam<Interruption>
{};

TEST_P(Interrupted, CallIsRepeatedAndBothOperationsComplete)
{
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, kPlain);
    const Interruption& row = GetParam();

    FaultySysCalls encryptSys;
    if (row.encryptStep)
        encryptSys.FailAt(*row.encryptStep, EINTR);
    EXPECT_FALSE(CaughtFileError([&] { EncryptFile(path, kKey, encryptSys); }).has_value());
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_TRUE(encryptSys.OpenDescriptors().empty());
    if (row.encryptStep) {
        EXPECT_EQ(encryptSys.Calls(),
                  row.repeated ? WithRepeat(kEncryptSequence, *row.encryptStep) : CallsOf(kEncryptSequence));
    }

    FaultySysCalls decryptSys;
    decryptSys.FailAt(row.decryptStep, EINTR);
    int reports = 0;
    EXPECT_FALSE(CaughtFileError([&] {
                     if (DecryptFile(path, kKey, decryptSys) == DecryptResult::invalidKey)
                         ++reports;
                 }).has_value());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ReadFile(path), kPlain);
    EXPECT_TRUE(decryptSys.OpenDescriptors().empty());
    EXPECT_EQ(decryptSys.Calls(),
              row.repeated ? WithRepeat(kDecryptSequence, row.decryptStep) : CallsOf(kDecryptSequence));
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
        sys.BeforeEachCall([this](Call call, int fd) {
            if (call == Call::fdatasync || call == Call::ftruncate || call == Call::pwrite)
                snapshots.push_back({call, ContentThrough(fd)});
        });
    }

    // The file's content, read through the operation's own descriptor: any
    // other open of the file would wait until the operation lets it go.
    static std::string ContentThrough(int fd)
    {
        struct stat st = {};
        if (::fstat(fd, &st) != 0)
            return "(fstat failed)";
        std::string content(static_cast<std::size_t>(st.st_size), '\0');
        if (::pread(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
            return "(pread failed)";
        return content;
    }

    // Every call on a descriptor, from the open for reading and writing on,
    // went to the one that open gave.
    void ExpectOneHandle() const
    {
        ASSERT_EQ(sys.Count(Call::open), 1);
        ASSERT_EQ(sys.Count(Call::reopen), 1);
        const auto& events = sys.Events();
        int fd = -2;
        for (std::size_t i = static_cast<std::size_t>(sys.IndexOf(Call::reopen, 1)) + 2; i < events.size();
             ++i) {
            const auto& event = events[i];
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

    ASSERT_EQ(snapshots.size(), 4u);
    EXPECT_EQ(snapshots[0].call, Call::pwrite);
    EXPECT_EQ(snapshots[0].content, kPlain);
    EXPECT_EQ(snapshots[1].call, Call::fdatasync);
    EXPECT_EQ(snapshots[1].content, kPlain + kPlain.substr(0, 8)) << "flushed before the append";
    EXPECT_EQ(snapshots[2].call, Call::pwrite);
    EXPECT_EQ(snapshots[2].content, kPlain + kPlain.substr(0, 8));
    EXPECT_EQ(snapshots[3].call, Call::fdatasync);
    EXPECT_EQ(snapshots[3].content, Locked(kPlain, kKey)) << "flushed once locked, before it is done";
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    // The header is read under the lock, not before it.
    EXPECT_LT(sys.IndexOf(Call::flock, 1), sys.IndexOf(Call::pread, 1));
    ExpectOneHandle();
}

TEST_F(Ordering, DecryptFlushesTheRestoredStartBeforeCuttingTheSavedHeader)
{
    WriteFile(path, Locked(kPlain, kKey));
    EXPECT_EQ(DecryptFile(path, kKey, sys), DecryptResult::unlocked) << "the key matches";

    ASSERT_EQ(snapshots.size(), 4u);
    EXPECT_EQ(snapshots[0].call, Call::pwrite);
    EXPECT_EQ(snapshots[0].content, Locked(kPlain, kKey));
    EXPECT_EQ(snapshots[1].call, Call::fdatasync);
    EXPECT_EQ(snapshots[1].content, kPlain + kPlain.substr(0, 8)) << "flushed before the restore";
    EXPECT_EQ(snapshots[2].call, Call::ftruncate);
    EXPECT_EQ(snapshots[2].content, kPlain + kPlain.substr(0, 8));
    EXPECT_EQ(snapshots[3].call, Call::fdatasync);
    EXPECT_EQ(snapshots[3].content, kPlain) << "flushed once cut, before it is done";
    EXPECT_EQ(ReadFile(path), kPlain);
    // Length, stored key and saved header all come after the lock.
    EXPECT_LT(sys.IndexOf(Call::flock, 1), sys.IndexOf(Call::fstat, 2));
    EXPECT_LT(sys.IndexOf(Call::flock, 1), sys.IndexOf(Call::pread, 1));
    ExpectOneHandle();
}

TEST_F(Ordering, FileIsReleasedWhenTheKeyIsRefused)
{
    WriteFile(path, Locked(kPlain, kKey));
    EXPECT_EQ(DecryptFile(path, "wrongKey", sys), DecryptResult::invalidKey);
    // The caller reports the wrong key now and may wait on the user meanwhile.
    EXPECT_TRUE(sys.OpenDescriptors().empty()) << "still open for the report";
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "still locked for the report";
    ::close(fd);
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_EQ(sys.Count(Call::pwrite) + sys.Count(Call::ftruncate) + sys.Count(Call::fdatasync), 0);
}

TEST(WrongKey, FailedCloseIsReportedInsteadOfTheKey)
{
    ExpectAFailedCloseReportedInsteadOfTheWrongKey(kWrongKeySequence, Place(kWrongKeySequence, "close"), EIO,
                                                   CFileException::hardIO);
}

// Moving the position costs no system call: every read and write says
// where it goes. A place before the start, or past the largest offset, is a
// seek failure with no file name and no system error, and nothing is read
// or written.
TEST(Position, OutsideTheFileIsASeekFailureWithoutASystemCall)
{
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, kPlain);
    FaultySysCalls sys;
    CFile file(sys);
    ASSERT_EQ(file.Open(path), kPlain.size());

    struct Where {
        std::int64_t offset;
        CFile::SeekPosition from;
    };
    for (const Where place :
         {Where{-1, CFile::begin}, Where{-static_cast<std::int64_t>(kPlain.size()) - 1, CFile::end},
          Where{std::numeric_limits<std::int64_t>::max(), CFile::end},
          Where{std::numeric_limits<std::int64_t>::min(), CFile::begin}}) {
        SCOPED_TRACE(place.offset);
        const auto error = CaughtFileError([&] { file.Seek(place.offset, place.from); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CFileException::badSeek);
        EXPECT_EQ(error->m_lOsError, -1);
        EXPECT_EQ(error->m_strFileName, "");
    }
    EXPECT_EQ(file.Seek(-8, CFile::end), kPlain.size() - 8);
    KeyBlock last{};
    EXPECT_EQ(file.Read(last.data(), last.size()), last.size());
    EXPECT_EQ(std::string(last.data(), last.size()), kPlain.substr(kPlain.size() - 8));
    EXPECT_EQ(file.Seek(0, CFile::end), kPlain.size()) << "the read moved past the last byte";
    file.Close();
    EXPECT_EQ(sys.Calls(),
              (std::vector<Call>{Call::open, Call::fstat, Call::reopen, Call::close, Call::lease, Call::flock,
                                 Call::recordLock, Call::fstat, Call::pread, Call::close}));
    EXPECT_EQ(ReadFile(path), kPlain);
}

} // namespace

namespace {

// The signals that end or stop a program from a terminal or a session.
constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// From the open to the close every one of them waits: seen from inside each
// system call of each operation.
TEST(HeldSignals, WaitFromTheOpenToTheClose)
{
    for (const GoldenCase& c :
         {GoldenCase{"Encrypt", true, kPlain, kKey, 0, Locked(kPlain, kKey), kEncryptSequence},
          GoldenCase{"Decrypt", false, Locked(kPlain, kKey), kKey, 0, kPlain, kDecryptSequence}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "clip.mkv";
        WriteFile(path, c.content);
        FaultySysCalls sys;
        std::vector<int> notHeld; // places at which a signal was let through
        std::size_t place = 0;
        sys.BeforeEachCall([&](Call, int) {
            sigset_t mask;
            ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            for (const int signal : kHeldSignals)
                if (!::sigismember(&mask, signal))
                    notHeld.push_back(static_cast<int>(place));
            ++place;
        });
        EXPECT_FALSE(CaughtFileError([&] {
                         if (c.encrypt)
                             EncryptFile(path, c.key, sys);
                         else
                             (void)DecryptFile(path, c.key, sys);
                     }).has_value());
        EXPECT_EQ(place, c.sequence.size());
        EXPECT_TRUE(notHeld.empty()) << "let through at step " << notHeld.front();
        sigset_t after;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
        for (const int signal : kHeldSignals)
            EXPECT_FALSE(::sigismember(&after, signal)) << "still held after the close: " << signal;
    }
}

// Whether signal has come and waits for the hold to end.
bool Waiting(int signal)
{
    sigset_t pending;
    return ::sigpending(&pending) == 0 && ::sigismember(&pending, signal) == 1;
}

// A caller may hold the signals over a whole batch; holds nest, and the
// outer one decides when they come.
TEST(HeldSignals, ACallerCanHoldThemLongerThanAFile)
{
    struct sigaction previous = {};
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, nullptr, &previous);
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, kPlain);
    {
        SignalHold batch;
        batch.Hold();
        EXPECT_FALSE(Waiting(SIGTERM));
        EncryptFile(path, kKey);
        ::kill(::getpid(), SIGTERM);
        EXPECT_TRUE(Waiting(SIGTERM));
        EXPECT_EQ(DecryptFile(path, kKey), DecryptResult::unlocked) << "the file's own hold let it through";
        EXPECT_TRUE(Waiting(SIGTERM));
        ::sigaction(SIGTERM, &ignore, nullptr); // so that it goes quietly when the hold ends
    }
    EXPECT_FALSE(Waiting(SIGTERM));
    ::sigaction(SIGTERM, &previous, nullptr);
    EXPECT_EQ(ReadFile(path), kPlain);
}

// The batch engine holds the signals over a chunk of files, which its
// threads open and close, each under a hold of its own, not always in the
// thread that opened it: letting go of a file's hold lets nothing through,
// in whichever thread, while the chunk's hold lives.
TEST(HeldSignals, AFilesHoldLetGoInAnotherThreadLetsNothingThrough)
{
    const auto held = [] {
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        std::vector<int> signals;
        for (const int signal : kHeldSignals)
            if (::sigismember(&mask, signal) == 1)
                signals.push_back(signal);
        return signals;
    };
    const std::vector<int> all(std::begin(kHeldSignals), std::end(kHeldSignals));
    ASSERT_EQ(held(), std::vector<int>{});
    {
        SignalHold chunk;
        chunk.Hold();
        SignalHold madeThere;
        std::thread([&] { madeThere.Hold(); }).join();
        madeThere.Release();
        EXPECT_EQ(held(), all) << "let through by a hold made in another thread";

        SignalHold madeHere;
        madeHere.Hold();
        std::vector<int> heldThere;
        std::thread([&] {
            madeHere.Release();
            heldThere = held();
        }).join();
        EXPECT_EQ(held(), all);
        EXPECT_EQ(heldThere, all) << "let through in the thread that let go";
    }
    EXPECT_EQ(held(), std::vector<int>{}) << "still held after the chunk's hold";
}

// How a child process ended, or that it stopped.
struct Fate {
    bool stopped = false;
    int signal = 0;    // the signal that ended or stopped it
    int exitCode = -1; // when it exited
};

Fate WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, WUNTRACED) < 0)
        if (errno != EINTR)
            return {};
    if (WIFSTOPPED(status))
        return {true, WSTOPSIG(status), -1};
    if (WIFSIGNALED(status))
        return {false, WTERMSIG(status), -1};
    return {false, 0, WEXITSTATUS(status)};
}

// A real signal, with the action the system gives it by default, sent to a
// process in the middle of each step of a lock and of an unlock: the file
// is changed whole, the process ends (or stops) only after the close, and a
// stopped process holds nothing.
TEST(HeldSignals, SignalAtAnyStepActsOnlyOnceTheFileIsWhole)
{
    for (const GoldenCase& c :
         {GoldenCase{"Encrypt", true, kPlain, kKey, 0, Locked(kPlain, kKey), kEncryptSequence},
          GoldenCase{"Decrypt", false, Locked(kPlain, kKey), kKey, 0, kPlain, kDecryptSequence}}) {
        for (std::size_t step = 0; step < c.sequence.size(); ++step) {
            for (const int signal : kHeldSignals) {
                SCOPED_TRACE(std::string(c.name) + " at \"" + std::string(c.sequence[step].name)
                             + "\", signal " + std::to_string(signal));
                TempDir dir;
                const std::string path = dir / "clip.mkv";
                WriteFile(path, c.content);
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    // A group of its own, whose parent is outside it: the
                    // system stops it on SIGTSTP rather than discarding it.
                    ::setpgid(0, 0);
                    const struct rlimit noCore = {0, 0};
                    ::setrlimit(RLIMIT_CORE, &noCore);
                    for (const int s : kHeldSignals)
                        ::signal(s, SIG_DFL);
                    sigset_t none;
                    sigemptyset(&none);
                    ::sigprocmask(SIG_SETMASK, &none, nullptr);
                    FaultySysCalls sys;
                    std::size_t place = 0;
                    sys.BeforeEachCall([&](Call, int) {
                        if (place++ == step)
                            ::kill(::getpid(), signal);
                    });
                    try {
                        if (c.encrypt)
                            EncryptFile(path, c.key, sys);
                        else
                            (void)DecryptFile(path, c.key, sys);
                    } catch (...) {
                        ::_exit(3);
                    }
                    ::_exit(0);
                }
                const std::string done = c.encrypt ? Locked(kPlain, kKey) : kPlain;
                Fate fate = WaitFor(pid);
                if (signal == SIGTSTP) {
                    EXPECT_TRUE(fate.stopped);
                    EXPECT_EQ(fate.signal, SIGTSTP);
                    EXPECT_EQ(ReadFile(path), done);
                    EXPECT_EQ(TryToHoldExclusively(path), "") << "held while stopped";
                    ::kill(pid, SIGCONT);
                    fate = WaitFor(pid);
                    EXPECT_EQ(fate.exitCode, 0);
                } else {
                    EXPECT_FALSE(fate.stopped);
                    EXPECT_EQ(fate.signal, signal);
                    EXPECT_EQ(ReadFile(path), done);
                }
            }
        }
    }
}

} // namespace

namespace {

// ENOMEM from any step is the program's running out of memory, reported as
// such, and the file is left as it was.
TEST(OutOfMemory, AnyStepSaysItAndLeavesTheFileAsItWas)
{
    for (const char* step : {"open to look", "look", "open", "lease", "lock", "read header", "append header",
                             "flush header", "write key block"}) {
        SCOPED_TRACE(step);
        std::size_t place = 0;
        while (kEncryptSequence[place].name != step)
            ++place;
        TempDir dir;
        const std::string path = dir / "clip.mkv";
        WriteFile(path, kPlain);
        FaultySysCalls sys;
        sys.FailAt(place, ENOMEM);
        std::exception_ptr failure;
        try {
            EncryptFile(path, kKey, sys);
        } catch (...) {
            failure = std::current_exception();
        }
        const FailureDescription description = DescribeFailure(failure, path);
        EXPECT_EQ(description.kind, FailureKind::outOfMemory);
        EXPECT_EQ(description.text, "Out of memory.");
        EXPECT_EQ(ReadFile(path), kPlain);
        EXPECT_TRUE(sys.OpenDescriptors().empty());
    }
}

} // namespace
