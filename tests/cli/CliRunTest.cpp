// Runs the real quorvel-cli on real files in a fresh directory.
#include "CliRunFixture.h"
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// --- usage errors: exit 2, a message on standard error, no file touched ---

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    // No value gives the program the null device; an empty string gives it a pipe that ends at
    // once. NoKeyWithoutTerminal puts a usable key on the pipe and still expects the missing key
    // message: a waiting key is not picked up unless "-k -" asks for it.
    std::optional<std::string> stdinData;
    // Errors in the command line itself end with kUsageHint, errors about the key file or the
    // key's bytes do not. Comparing the whole text catches a hint that was added or dropped.
    std::string error; // the whole of standard error
};

std::ostream& operator<<(std::ostream& os, const UsageCase& c)
{
    return os << c.name;
}

class CliUsageError : public CliRun, public testing::WithParamInterface<UsageCase>
{};

// The files are the same for all cases, so a case is told apart by its arguments and standard
// input alone. The odd key files are each built for one particular refusal, which lets a case
// expect one exact message.
TEST_P(CliUsageError, ExitsWithTwoAndTouchesNoFile)
{
    Write("movie", kContent);
    Write("key", kKey + "\n");
    // Seven bytes before the newline, one short of what encrypt takes. If the newline were
    // counted, the key would pass as eight.
    Write("short-key", "Key4Tes\n");
    Write("long-key", kKey + "9\n");
    // The length is passed because a plain literal would end at its zero byte. The line is eight
    // bytes long with the zero as the fourth, so encrypt's length rule is met and the zero byte is
    // what it is refused for.
    Write("zero-key", std::string("Key\0Test\n", 9));
    // The zero is the ninth byte. Decrypt works with the first eight, yet a refusal is expected:
    // the check for zero bytes covers the whole line.
    Write("zero-late", kKey + std::string("\0\n", 2));
    Write("huge-key", kKey + std::string(5000, 'k') + "\n");
    std::filesystem::create_directory(m_dir / "dir");

    const Outcome outcome = Run(GetParam().args, GetParam().stdinData);

    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, GetParam().error);
    // A lock overwrites the first eight bytes and appends them at the end, so it would show here
    // even if status and messages were right.
    EXPECT_EQ(Read("movie"), kContent);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CliUsageError, testing::Values(
    UsageCase{"NoArguments", {}, {},
              "quorvel-cli: missing command: encrypt or decrypt\n" + kUsageHint},
    UsageCase{"UnknownCommand", {"lock", "-k", "key", "movie"}, {},
              "quorvel-cli: unknown command 'lock': use encrypt or decrypt\n" + kUsageHint},
    UsageCase{"OptionBeforeCommand", {"-k", "key", "encrypt", "movie"}, {},
              "quorvel-cli: missing command: the command (encrypt or decrypt) comes before '-k'\n"
                  + kUsageHint},
    UsageCase{"UnknownLongOption", {"encrypt", "-k", "key", "--force", "movie"}, {},
              "quorvel-cli: unknown option '--force'\n" + kUsageHint},
    UsageCase{"UnknownShortOptionInBundle", {"decrypt", "-vx", "-k", "key", "movie"}, {},
              "quorvel-cli: unknown option '-x'\n" + kUsageHint},
    UsageCase{"KeyFileOptionLast", {"encrypt", "movie", "-k"}, {},
              "quorvel-cli: option '-k' needs a file name\n" + kUsageHint},
    UsageCase{"EmptyKeyFileName", {"encrypt", "--key-file=", "movie"}, {},
              "quorvel-cli: option '--key-file' needs a file name\n" + kUsageHint},
    UsageCase{"ValueForVerbose", {"encrypt", "--verbose=yes", "-k", "key", "movie"}, {},
              "quorvel-cli: option '--verbose' takes no value\n" + kUsageHint},
    UsageCase{"NoFile", {"encrypt", "-k", "key"}, {},
              "quorvel-cli: no file given\n" + kUsageHint},
    UsageCase{"NoFileAfterDashDash", {"decrypt", "-k", "key", "--"}, {},
              "quorvel-cli: no file given\n" + kUsageHint},
    UsageCase{"NoKeyWithoutTerminal", {"encrypt", "movie"}, std::string(kKey + "\n"),
              "quorvel-cli: no key: give it with --key-file FILE (\"-\" reads standard input), "
              "or run at a terminal to be asked for it\n" + kUsageHint},
    UsageCase{"MissingKeyFile", {"decrypt", "-k", "nokey", "movie"}, {},
              "quorvel-cli: cannot read key file 'nokey': No such file or directory\n"},
    UsageCase{"KeyFileIsDirectory", {"decrypt", "--key-file", "dir", "movie"}, {},
              "quorvel-cli: cannot read key file 'dir': " + std::string(kFolderAsKeyFileReason) + "\n"},
    UsageCase{"EncryptKeyTooShort", {"encrypt", "-kshort-key", "movie"}, {},
              "quorvel-cli: encrypt needs a key of exactly 8 bytes\n"},
    UsageCase{"EncryptKeyTooLong", {"encrypt", "-k", "long-key", "movie"}, {},
              "quorvel-cli: encrypt needs a key of exactly 8 bytes\n"},
    UsageCase{"EncryptEmptyKeyFromStdin", {"encrypt", "-k", "-", "movie"}, std::string(),
              "quorvel-cli: encrypt needs a key of exactly 8 bytes\n"},
    UsageCase{"EncryptZeroByte", {"encrypt", "-k", "zero-key", "movie"}, {},
              "quorvel-cli: the key holds a zero byte\n"},
    UsageCase{"DecryptZeroByteAfterEighthByte", {"decrypt", "-k", "zero-late", "movie"}, {},
              "quorvel-cli: the key holds a zero byte\n"},
    UsageCase{"DecryptZeroByteFromStdin", {"decrypt", "-k", "-", "movie"},
              std::string("\0\n", 2), "quorvel-cli: the key holds a zero byte\n"},
    UsageCase{"KeyFileLineTooLong", {"decrypt", "-k", "huge-key", "movie"}, {},
              "quorvel-cli: the key file's first line is too long\n"},
    UsageCase{"KeyFileEndless", {"decrypt", "--key-file", "/dev/zero", "movie"}, {},
              "quorvel-cli: the key file's first line is too long\n"},
    UsageCase{"StdinLineTooLong", {"decrypt", "-k", "-", "movie"}, std::string(5000, 'k'),
              "quorvel-cli: the key file's first line is too long\n"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });
// clang-format on

// --- where the key comes from ---

struct KeySourceCase {
    const char* name;
    std::string keyFileContent; // written to "key"
    std::vector<std::string> keyArgs;
    std::optional<std::string> stdinData;
};

std::ostream& operator<<(std::ostream& os, const KeySourceCase& c)
{
    return os << c.name;
}

class CliKeySource : public CliRun, public testing::WithParamInterface<KeySourceCase>
{};

// Locks and unlocks one file through the same key source. Comparing the locked file with
// Locked(kContent, kKey) is what shows that the line ending, and what follows the first line,
// stayed out of the key; a round trip alone would also pass with a key read wrongly twice.
TEST_P(CliKeySource, LocksWithTheFirstLineAndUnlocksAgain)
{
    const KeySourceCase& c = GetParam();
    Write("key", c.keyFileContent);
    Write("movie", kContent);
    std::vector<std::string> args{"encrypt"};
    args.insert(args.end(), c.keyArgs.begin(), c.keyArgs.end());
    args.push_back("movie");

    const Outcome locked = Run(args, c.stdinData);
    ASSERT_EQ(locked.status, 0) << locked.err;
    EXPECT_EQ(locked.err, "");
    EXPECT_EQ(Read("movie"), Locked(kContent, kKey));

    args.front() = "decrypt";
    const Outcome unlocked = Run(args, c.stdinData);
    ASSERT_EQ(unlocked.status, 0) << unlocked.err;
    EXPECT_EQ(Read("movie"), kContent);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CliKeySource, testing::Values(
    KeySourceCase{"FileWithNewline", kKey + "\n", {"-k", "key"}, {}},
    KeySourceCase{"FileWithCrLf", kKey + "\r\n", {"--key-file", "key"}, {}},
    KeySourceCase{"FileWithoutLineEnding", kKey, {"--key-file=key"}, {}},
    KeySourceCase{"OnlyTheFirstLineCounts", kKey + "\nsecond line\n", {"-kkey"}, {}},
    KeySourceCase{"BundledWithVerbose", kKey + "\n", {"-vk", "key"}, {}},
    KeySourceCase{"StandardInput", "", {"-k", "-"}, kKey + "\n"},
    KeySourceCase{"StandardInputCrLf", "", {"--key-file=-"}, kKey + "\r\n"},
    KeySourceCase{"LastKeyFileWins", kKey + "\n", {"-k", "nokey", "-k", "key"}, {}}),
    [](const testing::TestParamInfo<KeySourceCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(CliRun, DecryptUsesOnlyTheFirstEightBytesOfTheKey)
{
    Write("movie", Locked(kContent, kKey));
    Write("key", kKey + "-and-more\n");
    const Outcome outcome = Run({"decrypt", "-k", "key", "movie"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Read("movie"), kContent);
}

TEST_F(CliRun, ShortKeyUnlocksWhatItsKeyBlockLocks)
{
    // A key block of "abcde" and zero bytes, as an older lock with a short key.
    const std::string plain = "0123456789abcdef";
    // Built by hand: "abcde" with three zero bytes, then "89abcdef", then the moved start
    // "01234567", 24 bytes in all. The short key matches once it is filled up to eight bytes with
    // zeros; unlocking then puts the last eight bytes back over the first eight and leaves 16.
    Write("movie", std::string("abcde\0\0\0", 8) + plain.substr(8) + plain.substr(0, 8));
    Write("key", "abcde\n");
    const Outcome outcome = Run({"decrypt", "-k", "key", "movie"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Read("movie"), plain);
}

TEST_F(CliRun, EmptyKeyIsAllowedForDecryptButNeverMatches)
{
    // Even a file that starts with a zero byte is not taken as locked by it.
    const std::string zeroStart = std::string(8, '\0') + "payload";
    Write("movie", zeroStart);
    Write("key", "\n");
    const Outcome outcome = Run({"decrypt", "-k", "key", "movie"});
    // Status 1, not 2: decrypt accepts the empty key as usable, so the refusal comes from the file
    // and not from the usage checks.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "quorvel-cli: movie: Invalid key\n");
    EXPECT_EQ(Read("movie"), zeroStart);
}

// --- messages, order, exit status ---

// One file at a time and several at once (--jobs): what is said and what
// becomes of the files must not differ. The default works on several at
// once on a disk, on one at a time on a filesystem in memory.
class CliRunJobs : public CliRun, public testing::WithParamInterface<std::vector<std::string>>
{
protected:
    // Runs args with the case's --jobs option after the command word.
    Outcome RunJobs(std::vector<std::string> args)
    {
        // Goes after the command word because an option in front of it is a usage error
        // (OptionBeforeCommand). args is a copy, so the caller's list stays as it was; it must
        // hold at least the command word.
        args.insert(args.begin() + 1, GetParam().begin(), GetParam().end());
        return Run(args);
    }
};

// The --jobs options of the cases, and their names.
const std::vector<std::string> kJobsOptions[] = {{}, {"-j", "1"}, {"-j4"}, {"--jobs=16"}};
// Matched to kJobsOptions by position: a new entry there needs its name here at the same index, or
// the name lookup reads past the end.
const char* const kJobsNames[] = {"Default", "One", "Four", "Sixteen"};

INSTANTIATE_TEST_SUITE_P(Jobs, CliRunJobs, testing::ValuesIn(kJobsOptions),
                         [](const auto& info) { return std::string(kJobsNames[info.index]); });

// A failing file neither stops the run nor hides the successes: four of the seven names fail,
// three files are locked, and the status is 1. Output and errors are separate streams, so the
// order is checked within each, not between them.
TEST_P(CliRunJobs, EncryptTriesEveryFileInOrderAndReportsEachFailure)
{
    Write("key", kKey + "\n");
    Write("first", kContent);
    Write("tiny", "abc");
    Write("empty", "");
    Write("last", kContent + kContent);
    std::filesystem::create_directory(m_dir / "folder");

    const Outcome outcome = RunJobs(
        {"encrypt", "-v", "-k", "key", "first", "missing", "tiny", "folder", "sub/../gone", "empty", "last"});

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "encrypted first\nencrypted empty\nencrypted last\n");
    EXPECT_EQ(outcome.err,
              "quorvel-cli: missing: The file was not found.\n"
              "quorvel-cli: tiny: An attempt was made to access the file past its end.\n"
              "quorvel-cli: folder: is a folder; --recursive locks the files in it\n"
              "quorvel-cli: sub/../gone: The file was not found.\n");
    EXPECT_EQ(Read("first"), Locked(kContent, kKey));
    // Three bytes cannot give the eight byte start that a lock moves, so the file is refused and
    // must be left as it was.
    EXPECT_EQ(Read("tiny"), "abc");
    // An empty file has no start to move, so its lock is the key block alone, eight bytes.
    EXPECT_EQ(Read("empty"), kKey);
    EXPECT_EQ(Read("last"), Locked(kContent + kContent, kKey));
}

// A file counts as locked with this key when its first eight bytes are the key. "theirs" starts
// with another key and "plain" with its own content, so both get the same message, and "again"
// shows that the run goes on after them.
TEST_P(CliRunJobs, DecryptRefusesAWrongKeyAndGoesOn)
{
    Write("key", kKey + "\n");
    Write("mine", Locked(kContent, kKey));
    Write("theirs", Locked(kContent, kOtherKey));
    Write("plain", kContent);
    Write("again", Locked(kContent, kKey));

    const Outcome outcome =
        RunJobs({"decrypt", "--verbose", "-k", "key", "mine", "theirs", "plain", "again"});

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "decrypted mine\ndecrypted again\n");
    EXPECT_EQ(outcome.err,
              "quorvel-cli: theirs: Invalid key\n"
              "quorvel-cli: plain: Invalid key\n");
    EXPECT_EQ(Read("mine"), kContent);
    EXPECT_EQ(Read("theirs"), Locked(kContent, kOtherKey));
    EXPECT_EQ(Read("plain"), kContent);
    EXPECT_EQ(Read("again"), kContent);
}

TEST_P(CliRunJobs, SucceedsSilentlyWithoutVerboseAndTakesFilesInGivenOrder)
{
    Write("key", kKey + "\n");
    Write("movie", kContent);
    // The same file twice gets two layers, which come off in two runs.
    const Outcome locked = RunJobs({"encrypt", "movie", "-k", "key", "movie"});
    EXPECT_EQ(locked.status, 0);
    EXPECT_EQ(locked.out, "");
    EXPECT_EQ(locked.err, "");
    // With the same key twice, the second lock moves the first key block to the end: the file
    // reads key, content from offset 8, first eight content bytes, key, and is 16 bytes longer
    // than kContent. The second lock builds on the first, so even with several jobs it has to wait
    // for it.
    EXPECT_EQ(Read("movie"), Locked(Locked(kContent, kKey), kKey));

    const Outcome once = RunJobs({"decrypt", "-k", "key", "movie"});
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(Read("movie"), Locked(kContent, kKey));
}

// Many files of many sizes, with failures and wrong keys among them: each
// file comes back byte for byte, and every message stands where one file at
// a time would have put it, whichever file was done first.
TEST_P(CliRunJobs, ManyFilesComeBackExactlyAndAreReportedInTheirOrder)
{
    Write("key", kKey + "\n");
    std::vector<std::string> lock = {"encrypt", "-v", "-k", "key"};
    std::vector<std::string> unlock = {"decrypt", "-v", "-k", "key"};
    // The expected texts grow in the same loop as the arguments, so they hold the messages in
    // argument order, which is what each --jobs setting must reproduce.
    std::string lockOut, lockErr, unlockOut, unlockErr;
    std::vector<std::pair<std::string, std::string>> files; // name, content
    for (int i = 0; i < 300; ++i) {
        const std::string name = "clip" + std::to_string(i) + ".mp4";
        if (i % 37 == 5) {
            // Never there: refused, in its place, both ways.
            lock.push_back(name);
            unlock.push_back(name);
            lockErr += "quorvel-cli: " + name + ": The file was not found.\n";
            unlockErr += "quorvel-cli: " + name + ": The file was not found.\n";
            continue;
        }
        // At least 8 bytes, so that each file has a full start to move, and at most 5007. The
        // product is reduced modulo 5000: i = 51 gives 4955 bytes and i = 52 just 52, so big and
        // small files stand side by side and may finish out of order.
        const std::string content =
            Pattern(8 + static_cast<std::size_t>(i * 97 % 5000), static_cast<char>('a' + i % 26));
        Write(name, content);
        files.emplace_back(name, content);
        lock.push_back(name);
        lockOut += "encrypted " + name + "\n";
        unlock.push_back(name);
        unlockOut += "decrypted " + name + "\n";
        // True for i = 7, 48 and so on up to 294, and for none of the missing names. By its turn
        // the file is already unlocked under its first name, so its start is no longer the key.
        // This relies on two names of one file being kept in order when several jobs run.
        if (i % 41 == 7) {
            // A second name of a file locked once: a wrong key for it.
            unlock.push_back("./" + name);
            unlockErr += "quorvel-cli: ./" + name + ": Invalid key\n";
        }
    }

    const Outcome locked = RunJobs(lock);
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.out, lockOut);
    EXPECT_EQ(locked.err, lockErr);
    for (const auto& [name, content] : files)
        EXPECT_EQ(Read(name), Locked(content, kKey)) << name;

    const Outcome unlocked = RunJobs(unlock);
    EXPECT_EQ(unlocked.status, 1);
    EXPECT_EQ(unlocked.out, unlockOut);
    EXPECT_EQ(unlocked.err, unlockErr);
    for (const auto& [name, content] : files)
        EXPECT_EQ(Read(name), content) << name;
}

TEST_F(CliRun, EverythingAfterDashDashIsAFile)
{
    Write("key", kKey + "\n");
    for (const char* name : {"-", "--", "-v", "--help"})
        Write(name, kContent);

    const Outcome outcome = Run({"encrypt", "-k", "key", "--", "-", "--", "-v", "--help"});

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    for (const char* name : {"-", "--", "-v", "--help"})
        EXPECT_EQ(Read(name), Locked(kContent, kKey)) << name;
}

TEST_F(CliRun, LoneDashBeforeDashDashIsAFileToo)
{
    Write("key", kKey + "\n");
    Write("-", kContent);
    // The pipe holds a different key on purpose: a run that took the "-" for the key source would
    // not leave the file "-" locked with kKey.
    const Outcome outcome = Run({"encrypt", "-k", "key", "-"}, kOtherKey + "\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Read("-"), Locked(kContent, kKey));
}

TEST_F(CliRun, MessagesNameTheFileAsGiven)
{
    Write("key", kKey + "\n");
    std::filesystem::create_directory(m_dir / "sub");
    Write("sub/tiny", "1234567");
    const std::string absolute = m_dir / "sub/tiny";

    const Outcome outcome = Run({"encrypt", "-k", "key", "./sub/tiny", absolute});

    EXPECT_EQ(outcome.status, 1);
    const std::string relativeLine =
        "quorvel-cli: ./sub/tiny: An attempt was made to access the file past its end.\n";
    const std::string absoluteLine =
        "quorvel-cli: " + absolute + ": An attempt was made to access the file past its end.\n";
    EXPECT_EQ(outcome.err, relativeLine + absoluteLine);
}

TEST_F(CliRun, ClosedVerboseReaderDoesNotStopTheRun)
{
    Write("key", kKey + "\n");
    Write("one", kContent);
    Write("two", kContent);
    // Writing to a pipe with no reader raises SIGPIPE on POSIX systems, which by default ends the
    // process; -1 would report that. Other exit statuses are accepted here, since the test is
    // about the files and not about the lost output.
    EXPECT_NE(RunBuiltCliIntoClosedPipe({"encrypt", "-v", "-k", "key", "one", "two"}, m_dir.Path()), -1)
        << "ended by a signal";
    EXPECT_EQ(Read("one"), Locked(kContent, kKey));
    EXPECT_EQ(Read("two"), Locked(kContent, kKey));
}

// --- help and version ---

TEST_F(CliRun, HelpSaysPlainlyThatFilesAreOnlyLocked)
{
    // The last list names a file that does not exist and gives no key: --help is answered before
    // either is complained about.
    for (const auto& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"encrypt", "--help"},
          std::vector<std::string>{"decrypt", "-v", "--help", "movie"}}) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_NE(outcome.out.find("Usage: quorvel-cli encrypt"), std::string::npos);
        EXPECT_NE(outcome.out.find("LOCKED, NOT ENCRYPTED"), std::string::npos);
        // A lock replaces the first eight bytes and appends them at the end, so the content after
        // them stays in place, unchanged.
        EXPECT_NE(outcome.out.find("offset 8 on stays readable"), std::string::npos);
    }
}

TEST_F(CliRun, VersionIsTheProjectVersion)
{
    const Outcome outcome = Run({"--version"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "quorvel-cli " QUORVEL_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
}

} // namespace

namespace {

// A folder named: refused without -r, every file under it with it, in the
// order of the names, each file once also when named twice; on every system,
// its paths in the system's separator.
TEST_F(CliRun, RecursiveTakesEveryFileUnderAFolderOnceAndWithoutItAFolderIsRefused)
{
    // The joined path has the separator right after the folder's own path, so the character at
    // that index is the one this system uses.
    const char separator = (m_dir / "x")[m_dir.Path().size()];
    const auto path = [&](std::string name) {
        for (char& c : name)
            if (c == '/')
                c = separator;
        return name;
    };
    std::filesystem::create_directories(m_dir / path("Videos/sub"));
    for (const char* name : {"Videos/b.mp4", "Videos/sub/a.mkv", "Videos/C.txt"})
        Write(path(name), kContent + name);
    Write("key", kKey + "\n");

    const Outcome refused = Run({"encrypt", "-k", "key", "Videos", path("Videos/b.mp4")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quorvel-cli: Videos: is a folder; --recursive locks the files in it\n");
    EXPECT_EQ(Read(path("Videos/b.mp4")), Locked(kContent + "Videos/b.mp4", kKey));
    // Takes the lock off again; otherwise the recursive run would give this file a second layer.
    EXPECT_EQ(Run({"decrypt", "-k", "key", path("Videos/b.mp4")}).status, 0);

    // "Videos" twice must give one layer, unlike a file named twice without --recursive, which
    // gets two.
    const Outcome locked = Run({"encrypt", "-rv", "-k", "key", "Videos", "Videos"});
    EXPECT_EQ(locked.status, 0) << locked.err;
    // Names are ordered by their bytes: "C" (67) comes before "b" (98), and "b" before "sub".
    EXPECT_EQ(locked.out,
              "encrypted " + path("Videos/C.txt") + "\nencrypted " + path("Videos/b.mp4") + "\nencrypted "
                  + path("Videos/sub/a.mkv") + "\n");
    for (const char* name : {"Videos/b.mp4", "Videos/sub/a.mkv", "Videos/C.txt"})
        EXPECT_EQ(Read(path(name)), Locked(kContent + name, kKey)) << name;

    // The file is named first and then met again inside the folder. A second try would find it
    // unlocked, say "Invalid key" and end with status 1.
    const Outcome unlocked = Run({"decrypt", "--recursive", "-k", "key", path("Videos/sub/a.mkv"), "Videos"});
    EXPECT_EQ(unlocked.status, 0) << unlocked.err;
    for (const char* name : {"Videos/b.mp4", "Videos/sub/a.mkv", "Videos/C.txt"})
        EXPECT_EQ(Read(path(name)), kContent + name) << name;
    EXPECT_EQ(Run({"decrypt", "-k", "key", "Videos"}).err,
              "quorvel-cli: Videos: is a folder; --recursive unlocks the files in it\n");
}

} // namespace
