// The walk over folders on real trees: order, links, mounts, loops, hard
// links, special files, odd names, several folders handed, progress in steps.

#include "OddTree.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "core/FolderWalk.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Skip = FolderWalk::Skip;

// The outcome of one walk, split for comparison. The paths and fromFolder lists run in parallel,
// one element each per entry without a failure; entries with a failure go to failed alone.
struct Walked {
    std::vector<std::string> paths;
    std::vector<bool> fromFolder;
    std::map<std::string, Skip> skipped;
    std::vector<std::string> failed;
};

// Hands the paths over in the given order, runs the walk to its end and sorts the entries into a
// Walked. A skipped callback set by the caller is replaced by the one here.
Walked Walk(const std::vector<std::string>& handed, FolderWalk::Events events = {})
{
    Walked walked;
    events.skipped = [&](std::string_view path, Skip why) {
        // emplace refuses a key it already has, so a path reported as skipped twice fails the test
        // even if the reason is the same.
        EXPECT_TRUE(walked.skipped.emplace(std::string(path), why).second) << "said twice: " << path;
    };
    FolderWalk walk(events);
    for (const std::string& path : handed)
        walk.Hand(path);
    walk.Run();
    for (const FolderWalk::Entry& entry : walk.Entries()) {
        if (entry.failure)
            walked.failed.push_back(entry.path);
        else {
            walked.paths.push_back(entry.path);
            walked.fromFolder.push_back(entry.fromFolder);
        }
    }
    return walked;
}

class FolderWalkTest : public ::testing::Test
{
protected:
    // When private mounts cannot be had, m_noMounts holds the reason and the tree is built without
    // them, so the tests that need no mounts still run.
    void SetUp() override
    {
        m_noMounts = EnterPrivateMounts();
        m_tree = MakeOddTree(m_dir.Path(), !m_noMounts);
    }
    void TearDown() override { m_tree.reset(); } // the mounts go before the folder

    TempDir m_dir;
    std::optional<std::string> m_noMounts;
    std::unique_ptr<OddTree> m_tree;
};

TEST_F(FolderWalkTest, GivesEveryRegularFileOnceInBytewiseOrderAndSaysWhatItSkipped)
{
    const Walked walked = Walk({m_tree->root});
    EXPECT_EQ(walked.paths, m_tree->files);
    EXPECT_TRUE(std::all_of(walked.fromFolder.begin(), walked.fromFolder.end(), [](bool b) { return b; }));
    EXPECT_TRUE(walked.failed.empty());

    // The whole map is compared, so a skip that is missing, extra or given for the wrong reason
    // fails the test.
    std::map<std::string, Skip> expected;
    for (const std::string& path : m_tree->links)
        expected[path] = Skip::symbolicLink;
    for (const std::string& path : m_tree->specials)
        expected[path] = Skip::specialFile;
    for (const std::string& path : m_tree->mountPoints)
        expected[path] = Skip::otherFilesystem;
    EXPECT_EQ(walked.skipped, expected);
    // Skipping comes last, because it returns from the test: without mounts, everything above has
    // still been checked.
    if (m_noMounts)
        GTEST_SKIP() << "the mounts inside were not tried: " << *m_noMounts;
    EXPECT_EQ(m_tree->mountPoints.size(), 4u) << "bind of the root, bind of a sibling, tmpfs, FUSE";
}

TEST_F(FolderWalkTest, HandedThroughALoopTheTreeIsWalkedOnceAndNotRoundAgain)
{
    // The bind mount of the root is the root's own identity: handed by that
    // name, its files come once, and the mount inside it is not entered.
    if (m_noMounts)
        GTEST_SKIP() << *m_noMounts;
    const Walked walked = Walk({m_tree->root + "/m-loop"});
    std::vector<std::string> expected;
    // Moves each path under the mount: with the root /t, /t/B/c.mkv becomes /t/m-loop/B/c.mkv. The
    // part cut out by substr keeps its leading slash.
    for (const std::string& path : m_tree->files)
        expected.push_back(m_tree->root + "/m-loop" + path.substr(m_tree->root.size()));
    EXPECT_EQ(walked.paths, expected);
}

TEST_F(FolderWalkTest, EachFileOnceWhateverIsHandedTwice)
{
    const std::string& root = m_tree->root;
    struct Case {
        const char* what;
        std::vector<std::string> handed;
        std::vector<std::string> expected;
    };
    const std::string a = root + "/a.mp4";
    std::vector<std::string> withNamedFirst = {a};
    // a.mp4 is the hard link's other name: named, it is done where it was named.
    for (const std::string& path : m_tree->files)
        if (path != root + "/B/hard.mp4")
            withNamedFirst.push_back(path);
    std::vector<std::string> withNamedLast = withNamedFirst;
    // Rotating by one moves the named file from the front to the end and keeps the others in
    // order: a, x, y becomes x, y, a.
    std::rotate(withNamedLast.begin(), withNamedLast.begin() + 1, withNamedLast.end());
    // A file or folder already handed by name is not given again by a folder walk, and the order
    // handed decides where it comes. Only files named directly may repeat. A link to a folder is
    // followed when it is handed, although links met inside a tree are skipped.
    const Case cases[] = {
        {"a folder handed twice", {root, root}, m_tree->files},
        {"a folder and its own subfolder", {root, root + "/B"}, m_tree->files},
        {"a subfolder, then its folder",
         {root + "/B/D", root},
         [&] {
             // The subfolder was handed first, so its one file leads and the walk of the root
             // leaves it out.
             std::vector<std::string> order = {root + "/B/D/deep/e.avi"};
             for (const std::string& path : m_tree->files)
                 if (path != root + "/B/D/deep/e.avi")
                     order.push_back(path);
             return order;
         }()},
        {"a file, then its folder", {a, root}, withNamedFirst},
        {"a folder, then a file in it", {root, a}, withNamedLast},
        {"a file named twice stays twice", {a, a}, {a, a}},
        {"the folder through a link to it",
         {root + "/link-to-folder", root + "/B"},
         {root + "/link-to-folder/D/deep/e.avi", root + "/link-to-folder/c.mkv",
          root + "/link-to-folder/hard.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Walk(c.handed).paths, c.expected);
    }
}

TEST_F(FolderWalkTest, WantedChoosesByNameAndNamedFilesStayWhateverTheirName)
{
    FolderWalk::Events events;
    // The length test comes first because size() - 4 would wrap around for a shorter name. So
    // a.mp4 is wanted, while a.txt and names of four characters or fewer are not.
    events.wanted = [](std::string_view name) {
        return name.size() > 4 && name.substr(name.size() - 4) != ".txt";
    };
    const Walked walked = Walk({m_tree->root, m_tree->root + "/notes.txt"}, events);
    std::vector<std::string> expected = m_tree->videos;
    expected.push_back(m_tree->root + "/notes.txt");
    EXPECT_EQ(walked.paths, expected);
    // The text file is in the list only because it was named: the filter applies to what a folder
    // yields, and fromFolder tells the two apart.
    EXPECT_FALSE(walked.fromFolder.back());
}

TEST_F(FolderWalkTest, AFolderThatCannotBeReadIsAFailureInItsPlaceAndTheRestGoesOn)
{
    // The root must be open to others, since the walk may run below as another user who has to
    // list it.
    ASSERT_EQ(::chmod(m_tree->root.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((m_tree->root + "/B/D").c_str(), 0), 0);
    // Drops the first file, B/D/deep/e.avi, which lies below the folder just closed. It sorts
    // first because capitals come before small letters in byte order.
    std::vector<std::string> expected(m_tree->files.begin() + 1, m_tree->files.end());
    std::vector<std::string> failed = {m_tree->root + "/B/D"};
    // Another user's FUSE mount cannot even be looked at by anyone else.
    if (std::find(m_tree->mountPoints.begin(), m_tree->mountPoints.end(), m_tree->root + "/m-fuse")
        != m_tree->mountPoints.end())
        failed.push_back(m_tree->root + "/m-fuse");
    // Gives a plain bool, so that the result can travel through a child's exit code; an
    // expectation that fails in a forked child is not seen by the parent's test run.
    const auto check = [&] {
        const Walked walked = Walk({m_tree->root});
        return walked.failed == failed && walked.paths == expected;
    };
    bool ok = false;
    if (::geteuid() != 0) {
        ok = check();
    } else {
        // Root reads every folder: the walk runs as nobody.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first: once the user is no longer root, the process may not change
            // its group. Exit code 2 tells a failed switch from a failed check, which gives 1, and
            // _exit keeps the child from running the parent's cleanup.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            ::_exit(check() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Only a normal exit with 0 passes; a child ended by a signal counts as a failure.
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::chmod((m_tree->root + "/B/D").c_str(), 0755);
    // The folder has its mode back by now, so the cleanup can enter it whatever the result.
    EXPECT_TRUE(ok) << "the unreadable folder failed in its place, the rest of the walk went on";
}

TEST(FolderWalk, AFolderHandedThatIsGoneOrNoFolderIsKeptAsNamed)
{
    TempDir dir;
    WriteFile(dir / "file", "12345678");
    // Both come back in the order handed and as ordinary entries without a failure: finding out
    // that a path is missing or no folder is left to whoever uses the entry.
    const Walked walked = Walk({dir / "missing", dir / "file"});
    EXPECT_EQ(walked.paths, (std::vector<std::string>{dir / "missing", dir / "file"}));
    EXPECT_FALSE(FolderWalk::IsFolder(dir / "file"));
    EXPECT_TRUE(FolderWalk::IsFolder(dir.Path()));
}

TEST(FolderWalk, TenThousandFilesInStepsThatShowProgress)
{
    TempDir dir;
    for (int folder = 0; folder < 10; ++folder) {
        std::string name = "f";
        name += std::to_string(folder);
        const std::string sub = dir / name;
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        for (int i = 0; i < 1000; ++i)
            WriteFile(sub + "/" + std::to_string(i) + ".mp4", "");
    }
    FolderWalk walk;
    walk.Hand(dir.Path());
    std::size_t steps = 0;
    std::size_t lastCount = 0;
    bool grew = true;
    // Step returns true once the walk is done, so the loop counts only the steps that left work to
    // do.
    while (!walk.Step(500)) {
        ++steps;
        // Equality is allowed, because a step may pass without finding a new file; the count just
        // may not fall.
        grew = grew && walk.FilesFound() >= lastCount;
        lastCount = walk.FilesFound();
    }
    EXPECT_TRUE(grew);
    // A loose bound: 10000 files make 20 portions of 500, and half as many steps are enough to
    // show that the work is really divided.
    EXPECT_GE(steps, 10u);
    ASSERT_EQ(walk.Entries().size(), 10000u);
    // The order is that of the text, not of the numbers: 10.mp4 comes before 2.mp4.
    EXPECT_TRUE(std::is_sorted(walk.Entries().begin(), walk.Entries().end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
}

} // namespace
