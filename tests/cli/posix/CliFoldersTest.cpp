// quorvel-cli --recursive on real trees: exactly the regular files under a
// folder changed, each once, whatever links, mounts, loops, hard links and
// special files stand in it, and whatever is named twice; without it, a
// folder is refused.

#include "CliRunFixture.h"
#include "CliTestSupport.h"
#include "OddTree.h"

#include "cli/ShellQuote.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives a path the way the expected lines print it: unchanged when ShowsAsItIs accepts it,
// otherwise through ShellEscaped. Both the skipped and the done lines are built with it, so an odd
// name is compared in its printed form.
std::string Shown(const std::string& path)
{
    return ShowsAsItIs(path) ? path : ShellEscaped(path);
}

class CliFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        // Empty when mounts can be made, otherwise the reason they cannot. It has to be known
        // before MakeOddTree runs, which is told whether to put mounts into the tree.
        m_noMounts = EnterPrivateMounts();
        // The tree lies in a folder of its own, the key beside it.
        m_treeRoot = m_dir / "Videos";
        ASSERT_EQ(::mkdir(m_treeRoot.c_str(), 0755), 0);
        m_tree = MakeOddTree(m_treeRoot, !m_noMounts);
        WriteFile(m_dir / "key", kKey + "\n");
    }
    // Releases the tree while m_dir still exists. Destruction in reverse order of declaration
    // would keep to this too, as long as m_tree stays declared after m_dir.
    void TearDown() override { m_tree.reset(); }

    Outcome Run(std::vector<std::string> args)
    {
        // Puts the key right after the command, so args must hold at least that: {"encrypt",
        // "-rv", "--", root} becomes encrypt -k KEY -rv -- root. Added at the end, -k would come
        // after "--" and count as a file name.
        args.insert(args.begin() + 1, {"-k", m_dir / "key"});
        return RunBuiltCli(args, m_dir.Path());
    }

    // Every file of the tree locked exactly once (or, unlocked, as it was),
    // and everything behind a link or a mount as it was.
    void ExpectTree(bool locked)
    {
        // files and bytes go together by index. Comparing with exactly one layer catches both a
        // file left out and a file locked twice.
        for (std::size_t i = 0; i < m_tree->files.size(); ++i)
            EXPECT_EQ(ReadFile(m_tree->files[i]), locked ? Locked(m_tree->bytes[i], kKey) : m_tree->bytes[i])
                << Shown(m_tree->files[i]);
        for (const auto& [path, bytes] : m_tree->untouchable)
            EXPECT_EQ(ReadFile(path), bytes) << path;
    }

    TempDir m_dir;
    std::string m_treeRoot;
    std::optional<std::string> m_noMounts;
    std::unique_ptr<OddTree> m_tree;
};

TEST_F(CliFolders, RecursiveLocksAndUnlocksEveryRegularFileOnceAndSaysWhatItSkipped)
{
    // A set, since the order of the skipped lines is not checked; repeats are caught separately
    // when each line is inserted.
    std::set<std::string> skipped;
    for (const std::string& path : m_tree->links)
        skipped.insert("skipped symbolic link " + Shown(path));
    for (const std::string& path : m_tree->mountPoints)
        skipped.insert("skipped mount point " + Shown(path));
    for (const std::string& path : m_tree->specials)
        skipped.insert("skipped special file " + Shown(path));

    for (const bool locking : {true, false}) {
        SCOPED_TRACE(locking ? "encrypt" : "decrypt");
        const Outcome outcome = Run({locking ? "encrypt" : "decrypt", "-rv", "--", m_treeRoot});
        EXPECT_EQ(outcome.status, 0);
        // Skipping is no error: the status stays 0 and the skipped lines are looked for on
        // standard output.
        EXPECT_EQ(outcome.err, "");
        std::vector<std::string> done;
        std::set<std::string> saidSkipped;
        for (const std::string& line : Lines(outcome.out)) {
            if (line.rfind("skipped ", 0) == 0)
                EXPECT_TRUE(saidSkipped.insert(line).second) << "said twice: " << line;
            else
                done.push_back(line);
        }
        // A vector, unlike the skipped lines: the files must be reported in the order of
        // m_tree->files, each once.
        std::vector<std::string> expected;
        for (const std::string& path : m_tree->files)
            expected.push_back((locking ? "encrypted " : "decrypted ") + Shown(path));
        EXPECT_EQ(done, expected);
        EXPECT_EQ(saidSkipped, skipped);
        ExpectTree(locking);
    }
    // Comes last so that a tree without mounts still goes through every check above; a failure
    // there still counts as one.
    if (m_noMounts)
        GTEST_SKIP() << "the tree had no mounts inside: " << *m_noMounts;
}

TEST_F(CliFolders, AFolderNamedTwiceOrAFileAndItsFolderChangeEachFileOnce)
{
    const std::string a = m_treeRoot + "/a.mp4";
    const std::string c = m_treeRoot + "/B/c.mkv";
    // In the last naming the system follows the link first and takes ".." from the folder it leads
    // to, so the path cannot be shortened as text.
    const std::vector<std::vector<std::string>> namings = {
        {m_treeRoot, m_treeRoot},
        {a, m_treeRoot, c},
        {m_treeRoot + "/B", m_treeRoot, m_treeRoot + "/link-to-folder/.."},
    };
    for (const auto& names : namings) {
        // Unlocking after locking also brings the tree back to plain for the next naming.
        for (const bool locking : {true, false}) {
            std::vector<std::string> args = {locking ? "encrypt" : "decrypt", "-r", "--"};
            args.insert(args.end(), names.begin(), names.end());
            const Outcome outcome = Run(args);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            ExpectTree(locking);
        }
    }
}

TEST_F(CliFolders, WithoutRecursiveAFolderIsRefusedAndTheOtherFilesAreDone)
{
    const std::string a = m_treeRoot + "/a.mp4";
    // "Videos" is relative to the folder the program runs in, and the message repeats it as typed.
    // The refusal makes the status 1, yet the file named after it is still locked.
    const Outcome locked = Run({"encrypt", "-v", "Videos", a});
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "quorvel-cli: Videos: is a folder; --recursive locks the files in it\n");
    EXPECT_EQ(locked.out, "encrypted " + a + "\n");
    EXPECT_EQ(ReadFile(a), Locked(OddTreeBytes(a), kKey));
    EXPECT_EQ(ReadFile(m_treeRoot + "/B/c.mkv"), OddTreeBytes(m_treeRoot + "/B/c.mkv"));

    const Outcome unlocked = Run({"decrypt", "Videos/B/"});
    EXPECT_EQ(unlocked.status, 1);
    EXPECT_EQ(unlocked.err, "quorvel-cli: Videos/B/: is a folder; --recursive unlocks the files in it\n");
}

TEST(CliFoldersLarge, TenThousandFilesInNestedFoldersEachLockedOnce)
{
    TempDir dir;
    const std::string root = dir / "many";
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    std::vector<std::string> files;
    for (int folder = 0; folder < 100; ++folder) {
        const std::string sub = root + "/" + std::to_string(folder);
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        for (int i = 0; i < 100; ++i) {
            files.push_back(sub + "/" + std::to_string(i) + ".mp4");
            WriteFile(files.back(), "0123456789" + std::to_string(i));
        }
    }
    WriteFile(dir / "key", kKey + "\n");
    const Outcome outcome = RunBuiltCli({"encrypt", "-rv", "-k", "key", "many"}, dir.Path());
    EXPECT_EQ(outcome.status, 0);
    // One line for each file and no others, so a skipped or repeated file would change the count.
    EXPECT_EQ(Lines(outcome.out).size(), files.size());
    for (const std::string& path : files) {
        const std::string name = path.substr(path.rfind('/') + 1);
        // Rebuilds the content from the name: "42.mp4" without its last 4 characters is "42",
        // which gives "012345678942".
        const std::string plain = "0123456789" + name.substr(0, name.size() - 4);
        if (ReadFile(path) != Locked(plain, kKey)) {
            ADD_FAILURE() << path << " not locked exactly once";
            break;
        }
    }
}

} // namespace
