// A folder handed to the desktop programs' rules, on a real tree with
// everything a walk meets: exactly its videos changed, each once, whatever
// links, mounts, loops, hard links and special files stand in it, and
// whatever is handed twice.
#include "FakeFront.h"
#include "OddTree.h"
#include "TestFiles.h"

#include "desktop/MainDialog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kKey = "Abcdefgh";

class FolderTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_noMounts = EnterPrivateMounts();
        m_tree = MakeOddTree(m_dir.Path(), !m_noMounts);
    }
    void TearDown() override { m_tree.reset(); }

    // The videos locked once (or as they were), everything else as it was.
    void ExpectTree(bool locked)
    {
        for (std::size_t i = 0; i < m_tree->files.size(); ++i) {
            const std::string& path = m_tree->files[i];
            const bool video = path.find("notes.txt") == std::string::npos;
            EXPECT_EQ(ReadFile(path), locked && video ? Locked(m_tree->bytes[i], kKey) : m_tree->bytes[i])
                << path;
        }
        for (const auto& [path, bytes] : m_tree->untouchable)
            EXPECT_EQ(ReadFile(path), bytes) << path;
    }

    TempDir m_dir;
    std::optional<std::string> m_noMounts;
    std::unique_ptr<OddTree> m_tree;
    FakeFront m_front;
    MainDialogModel m_model{m_front.Port()};
};

TEST_F(FolderTreeTest, ExactlyTheVideosChangeEachOnceWhateverIsHanded)
{
    const std::string& root = m_tree->root;
    const std::vector<std::vector<std::string>> handings = {
        {root},
        {root, root},
        {root + "/B/c.mkv", root},
        {root + "/B", root + "/link-to-folder", root},
    };
    std::string count = "(";
    count += std::to_string(m_tree->videos.size());
    count += " videos)";
    for (const auto& handed : handings) {
        m_model.HandFiles(handed);
        EXPECT_NE(m_front.handedLine.find(count), std::string::npos) << m_front.handedLine;
        m_model.OnEncrypt();
        ExpectTree(true);
        m_model.HandFiles(handed);
        m_model.OnDecrypt();
        ExpectTree(false);
        EXPECT_TRUE(m_front.boxes.empty());
    }
    if (m_noMounts)
        GTEST_SKIP() << "the tree had no mounts inside: " << *m_noMounts;
}

} // namespace
