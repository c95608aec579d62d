// What the real quorvel-cli does with names and limits that only a POSIX
// system gives it: control characters in file names, a file-size limit.
#include "CliRunFixture.h"
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include "cli/Arguments.h"
#include "cli/KeySources.h"
#include "cli/KeyText.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST_F(CliRun, NamesThatCouldFakeALineOrDriveTheTerminalAreEscaped)
{
    Write("key", kKey + "\n");
    const std::string fake = "gone: x was not found.\nquorvel-cli: other";
    const std::string escape = "\x1B]0;owned\x07\x1B[2Jclip";
    const std::string badUtf8 = "caf\xE9.mp4"; // Latin-1, not UTF-8
    const std::string plain = "caf\xC3\xA9 (1).mp4";
    Write(escape, Locked(kContent, kOtherKey));
    Write(badUtf8, kContent);
    Write(plain, kContent);

    const Outcome locked = Run({"encrypt", "-v", "-k", "key", fake, badUtf8, plain});
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.out, "encrypted $'caf\\351.mp4'\nencrypted " + plain + "\n");
    const std::string shownFake = "$'gone: x was not found.\\nquorvel-cli: other'";
    EXPECT_EQ(locked.err, "quorvel-cli: " + shownFake + ": The file was not found.\n");

    const Outcome refused = Run({"decrypt", "-k", "key", escape});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quorvel-cli: $'\\033]0;owned\\a\\033[2Jclip': Invalid key\n");
    EXPECT_EQ(Read(escape), Locked(kContent, kOtherKey));

    const Outcome usage = Run({"decrypt", "-k", "no\rkey", "movie"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "quorvel-cli: cannot read key file $'no\\rkey': No such file or directory\n");

    for (const Outcome* outcome : {&locked, &refused, &usage})
        for (const char byte : outcome->out + outcome->err)
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
}

TEST_F(CliRun, FileSizeLimitFailsThatFileAndTheBatchGoesOn)
{
    // Under ulimit -f, the append past the limit is reported as a full disk
    // (not SIGXFSZ, which would end the whole run) and the next file is done.
    constexpr rlim_t kLimit = 4096;
    Write("key", kKey + "\n");
    const std::string big = Pattern(kLimit);
    Write("big", big);
    Write("small", kContent);
    const Outcome outcome =
        RunBuiltCli({"encrypt", "-v", "-k", "key", "big", "small"}, m_dir.Path(), std::nullopt, [] {
            const rlimit limit = {kLimit, kLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "encrypted small\n");
    EXPECT_EQ(outcome.err, "quorvel-cli: big: Disk full while accessing the file.\n");
    EXPECT_EQ(Read("big"), big);
    EXPECT_EQ(Read("small"), Locked(kContent, kKey));
}

// A hard link and a symbolic link are other names of the same file: with
// several files at once as with one at a time, each name adds a layer, one
// after the other, and takes one off again.
TEST_F(CliRun, EveryNameOfOneFileGetsItsOwnLayerWhateverTheJobs)
{
    Write("key", kKey + "\n");
    for (const char* jobs : {"-j1", "-j2", "-j4", "-j16"}) {
        SCOPED_TRACE(jobs);
        Write("movie", kContent);
        std::filesystem::remove(m_dir / "hard");
        std::filesystem::remove(m_dir / "soft");
        std::filesystem::create_hard_link(m_dir / "movie", m_dir / "hard");
        std::filesystem::create_symlink("movie", m_dir / "soft");
        std::vector<std::string> names;
        for (int i = 0; i < 8; ++i) {
            names.push_back("other" + std::to_string(i));
            Write(names.back(), kContent);
        }
        const std::vector<std::string> order = {"movie",  names[0],  "hard",   names[1], names[2], "soft",
                                                names[3], "./movie", names[4], names[5], names[6], names[7]};
        std::vector<std::string> lock = {"encrypt", jobs, "-v", "-k", "key"};
        std::vector<std::string> unlock = {"decrypt", jobs, "-v", "-k", "key"};
        std::string lockOut, unlockOut;
        for (const std::string& name : order) {
            lock.push_back(name);
            lockOut += "encrypted " + name + "\n";
        }
        // The layers come off the other way round, through the same names.
        for (auto name = order.rbegin(); name != order.rend(); ++name) {
            unlock.push_back(*name);
            unlockOut += "decrypted " + *name + "\n";
        }

        const Outcome locked = Run(lock);
        EXPECT_EQ(locked.status, 0) << locked.err;
        EXPECT_EQ(locked.out, lockOut);
        EXPECT_EQ(Read("movie"), Locked(Locked(Locked(Locked(kContent, kKey), kKey), kKey), kKey));
        for (const std::string& name : names)
            EXPECT_EQ(Read(name), Locked(kContent, kKey)) << name;

        const Outcome unlocked = Run(unlock);
        EXPECT_EQ(unlocked.status, 0) << unlocked.err;
        EXPECT_EQ(unlocked.out, unlockOut);
        EXPECT_EQ(Read("movie"), kContent);
        for (const std::string& name : names)
            EXPECT_EQ(Read(name), kContent) << name;
    }
}

// Standard output on a full disk (/dev/full): what the program could not say
// is an error, never a silent success.
TEST_F(CliRun, OutputThatCannotBeWrittenIsAnError)
{
    const auto toFullDisk = [] {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, 1) < 0)
            _exit(125);
    };
    const std::string message = "quorvel-cli: cannot write to standard output: No space left on device\n";
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
        const Outcome outcome = RunBuiltCli(args, m_dir.Path(), std::nullopt, toFullDisk);
        EXPECT_EQ(outcome.status, 2) << args.front();
        EXPECT_EQ(outcome.err, message);
    }

    // The files are still done; the run fails for what it could not say.
    Write("key", kKey + "\n");
    Write("one", kContent);
    const Outcome verbose =
        RunBuiltCli({"encrypt", "-v", "-k", "key", "one"}, m_dir.Path(), std::nullopt, toFullDisk);
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.err, message);
    EXPECT_EQ(Read("one"), Locked(kContent, kKey));
    const Outcome quiet =
        RunBuiltCli({"decrypt", "-k", "key", "one"}, m_dir.Path(), std::nullopt, toFullDisk);
    EXPECT_EQ(quiet.status, 0) << "nothing to say, nothing lost";
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(Read("one"), kContent);
}

TEST(ReadKeyLine, EndlessInputIsRefusedAtOnce)
{
    const int fd = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::optional<KeyText> key = ReadKeyLine(fd);
    close(fd);
    ASSERT_TRUE(key);
    EXPECT_GT(key->length, kMaxKeyLineLength);
    EXPECT_EQ(KeyProblem(Command::decrypt, *key), "the key file's first line is too long");
}

} // namespace
