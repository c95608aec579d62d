// Folders handed to the desktop programs: the line and its count, the batch
// over the videos in them (what is left alone and said once at the end, what
// keeps the rules of chosen files), the count in steps, and the one list of
// video types.
#include "FakeFront.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "core/FileLock.h"
#include "desktop/DesktopMessages.h"
#include "desktop/FolderBatch.h"
#include "desktop/MainDialog.h"
#include "desktop/VideoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kKey = "Abcdefgh";

// The name is part of the content, so a file whose data ended up under another name would fail the
// comparison.
std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

// Each test builds a folder of small files, hands paths to the model, runs a command and then
// looks at the files' bytes and at what the front recorded. Locked() from the test helpers gives
// the expected bytes, one call for each layer.
class FolderBatchTest : public testing::Test
{
protected:
    // A file in the folder Videos (made when needed), by its relative name.
    std::string Make(const std::string& name)
    {
        // In the system's separators, as the walk gives the paths.
        const char separator = (m_dir / "x")[m_dir.Path().size()];
        std::string path = m_videos + separator + name;
        // Only the part after the folder is changed, so "sub/b.MKV" gets the system's separator
        // while the folder keeps the spelling that the tests compare with.
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(m_videos.size()), path.end(), '/', separator);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, Plain(name));
        return path;
    }

    // The order of these members matters: m_videos is made from m_dir, and the port given to
    // m_model holds a pointer to m_front, which must therefore be made before the model and
    // destroyed after it.
    TempDir m_dir;
    std::string m_videos = m_dir / "Videos";
    FakeFront m_front;
    MainDialogModel m_model{m_front.Port()};
};

TEST(GroupedCount, GroupsThousands)
{
    const std::pair<std::size_t, const char*> cases[] = {{0, "0"},
                                                         {999, "999"},
                                                         {1000, "1,000"},
                                                         {1234, "1,234"},
                                                         {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(GroupedCount(count), text);
}

TEST(VideoTypes, KnowsTheEndingsWhateverTheirCase)
{
    for (const char* name : {"a.mp4", "CLIP.MP4", "film.Mkv", "x.webm", "old.avi", "y.mov", "z.mpg", "t.ogv",
                             "f.flv", "p.3gp", "w.wmv", "name.with.dots.m4v"})
        EXPECT_TRUE(IsVideoName(name)) << name;
    // The last ending alone counts, which rules out "a.mp4.part", and it needs a name before it,
    // which rules out ".mp4".
    for (const char* name : {"notes.txt", "mp4", ".mp4", "song.ogg", "a.mp4.part", "a.mp", "a."})
        EXPECT_FALSE(IsVideoName(name)) << name;
}

TEST_F(FolderBatchTest, TheLineCountsTheVideosOfTheFolder)
{
    Make("a.mp4");
    Make("sub/b.MKV");
    Make("notes.txt");
    const std::string clip = m_dir / "clip.avi";
    WriteFile(clip, Plain("clip"));

    m_model.HandFiles({m_videos});
    EXPECT_EQ(m_front.handedLine, "1 folder: Videos (2 videos)");
    EXPECT_EQ(m_front.handedList, m_videos);

    // The folder is handed twice, once with a separator at its end. The line counts both as
    // handed, hence 2 folders, but its videos once: 2 in the folder and the clip make 3, not 5.
    // The list keeps each path as it was given.
    m_model.HandFiles({m_videos + "/", clip, m_videos});
    EXPECT_EQ(m_front.handedLine, "2 folders and 1 file: Videos, ... (3 videos)") << "each video once";
    EXPECT_EQ(m_front.handedList, m_videos + "/\n" + clip + "\n" + m_videos);

    // Without a folder, the line of files as before.
    m_model.HandFiles({clip});
    EXPECT_EQ(m_front.handedLine, "1 file: clip.avi");
}

TEST_F(FolderBatchTest, TheLineNamesWhatFitsAndKeepsTheCount)
{
    Make("a.mp4");
    std::vector<std::string> handed = {m_videos};
    for (int i = 0; i < 8; ++i) {
        handed.push_back(m_dir / ("a-long-name-" + std::to_string(i) + ".mp4"));
        WriteFile(handed.back(), Plain("x"));
    }
    m_model.HandFiles(handed);
    // Names are dropped when the line gets too long, but the counts still cover everything: 1
    // video in the folder and 8 files make 9.
    EXPECT_EQ(m_front.handedLine, "1 folder and 8 files: Videos, ... (9 videos)");
}

TEST_F(FolderBatchTest, EncryptLeavesWhatIsLockedWithTheKeyAloneAndSaysSoOnce)
{
    const std::string a = Make("a.mp4");
    const std::string b = Make("b.mp4");
    const std::string c = Make("sub/c.mp4");
    const std::string text = Make("notes.txt");
    EncryptFile(b, kKey);
    EncryptFile(c, kKey);
    // The key's own layer is now under another one. Only the outermost layer decides whether a
    // video is left alone, so this one is locked a third time.
    EncryptFile(c, "Otherkey");

    m_model.HandFiles({m_videos});
    m_model.OnEncrypt();
    EXPECT_EQ(ReadFile(a), Locked(Plain("a.mp4"), kKey));
    EXPECT_EQ(ReadFile(b), Locked(Plain("b.mp4"), kKey)) << "no second layer";
    EXPECT_EQ(ReadFile(c), Locked(Locked(Locked(Plain("sub/c.mp4"), kKey), "Otherkey"), kKey))
        << "locked with another key on top: locked again";
    EXPECT_EQ(ReadFile(text), Plain("notes.txt")) << "no video";
    EXPECT_EQ(m_front.boxes, (std::vector<std::string>{AlreadyLockedBoxText(1, b)}));
    EXPECT_EQ(m_front.boxes.front(),
              "1 video in the folder was already locked with this key and was left as it was:\n" + b);
    EXPECT_EQ(m_front.handedLine, "2 files locked.") << "those left alone are not counted";
    EXPECT_EQ(m_front.choosers, 0);

    // Locking the folder twice adds no layer to what the first run locked.
    m_front.boxes.clear();
    // After the first run all three videos have this key outermost, c included, so all are left
    // alone and the box names a, the first in order.
    m_model.HandFiles({m_videos});
    m_model.OnEncrypt();
    EXPECT_EQ(ReadFile(a), Locked(Plain("a.mp4"), kKey));
    EXPECT_EQ(m_front.boxes, (std::vector<std::string>{AlreadyLockedBoxText(3, a)}));
}

TEST_F(FolderBatchTest, DecryptSaysInvalidKeyOnceAtTheEndWithTheCountAndTheFirst)
{
    const std::string a = Make("a.mp4");
    const std::string b = Make("b.mp4");
    const std::string c = Make("c.mp4");
    const std::string handed = m_dir / "handed.mp4";
    WriteFile(handed, Plain("handed"));
    EncryptFile(b, kKey);

    // The file comes before the folder, so its box comes first; the videos in the folder are
    // gathered into one box after the batch. Of these, a and c were never locked, which makes the
    // 2.
    m_model.HandFiles({handed, m_videos});
    m_model.OnDecrypt();
    EXPECT_EQ(ReadFile(b), Plain("b.mp4"));
    EXPECT_EQ(ReadFile(a), Plain("a.mp4"));
    // The file handed itself is a chosen file: its own box, in its turn.
    EXPECT_EQ(m_front.boxes,
              (std::vector<std::string>{InvalidKeyBoxText(handed), NotLockedWithKeyBoxText(2, a)}));
    EXPECT_EQ(m_front.boxes.back(),
              "Invalid key\n2 videos in the folder are not locked with this key; the first:\n" + a);
    EXPECT_EQ(m_front.handedLine, "1 file unlocked.") << "neither the handed file nor those left alone";
}

TEST_F(FolderBatchTest, AFileHandedItselfKeepsItsLayersAsAChosenFile)
{
    const std::string a = Make("a.mp4");
    EncryptFile(a, kKey);
    // The same file is reached in two ways, and the rule for chosen files wins: it gets a second
    // layer. It is also handled once only, since a second turn would leave three layers or a box.
    m_model.HandFiles({a, m_videos});
    EXPECT_EQ(m_front.handedLine, "1 folder and 1 file: a.mp4, Videos (1 video)") << "a.mp4 once";
    m_model.OnEncrypt();
    EXPECT_EQ(ReadFile(a), Locked(Locked(Plain("a.mp4"), kKey), kKey));
    EXPECT_TRUE(m_front.boxes.empty());
}

TEST_F(FolderBatchTest, TheFirstFailureEndsTheBatchNamingTheFileAfterTheClosingBox)
{
    const std::string a = Make("a.mp4");
    const std::string b = Make("b.mp4");
    const std::string c = Make("c.mp4");
    // The three videos cover the three fates in order: a is left alone, b fails, and c must not be
    // reached.
    WriteFile(b, "Abc"); // too short to lock
    EncryptFile(a, kKey);

    m_model.HandFiles({m_videos});
    try {
        m_model.OnEncrypt();
        // Without this the test would pass if OnEncrypt returned normally, as the checks in the
        // handler would not run.
        ADD_FAILURE() << "no failure";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_strFileName, b);
    }
    // The box about a is shown even though the command ends in an exception, so what was left
    // alone before the failure is still told.
    EXPECT_EQ(m_front.boxes, (std::vector<std::string>{AlreadyLockedBoxText(1, a)}));
    EXPECT_EQ(ReadFile(c), Plain("c.mp4")) << "after the failure: untouched";
    EXPECT_EQ(m_front.handedLine, "No file locked.");
}

// Files handed themselves around a folder: each keeps its own rule in its
// turn, and a failure in one of them ends the batch before what follows.
TEST_F(FolderBatchTest, FilesHandedAroundAFolderKeepTheirRulesAndAFailureEndsTheBatch)
{
    const std::string a = Make("a.mp4");
    EncryptFile(a, kKey);
    const std::string before = m_dir / "before.mp4";
    const std::string after = m_dir / "after.mp4";
    WriteFile(before, Plain("before"));
    WriteFile(after, Plain("after"));
    EncryptFile(before, kKey);
    EncryptFile(after, kKey);

    m_model.HandFiles({before, m_videos, after});
    m_model.OnEncrypt();
    EXPECT_EQ(ReadFile(before), Locked(Locked(Plain("before"), kKey), kKey));
    EXPECT_EQ(ReadFile(a), Locked(Plain("a.mp4"), kKey)) << "no second layer";
    EXPECT_EQ(ReadFile(after), Locked(Locked(Plain("after"), kKey), kKey));
    EXPECT_EQ(m_front.boxes, (std::vector<std::string>{AlreadyLockedBoxText(1, a)}));
    EXPECT_EQ(m_front.handedLine, "2 files locked.");

    const std::string b = Make("b.mp4");
    WriteFile(before, "Abc"); // too short to lock
    m_front.boxes.clear();
    // The first path now fails, so the folder is never entered: b stays plain, a brings up no box,
    // and after keeps its two layers from the first run.
    m_model.HandFiles({before, m_videos, after});
    try {
        m_model.OnEncrypt();
        ADD_FAILURE() << "no failure";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_strFileName, before);
    }
    EXPECT_EQ(ReadFile(b), Plain("b.mp4")) << "after the failure: untouched";
    EXPECT_EQ(ReadFile(after), Locked(Locked(Plain("after"), kKey), kKey));
    EXPECT_TRUE(m_front.boxes.empty());
    EXPECT_EQ(m_front.handedLine, "No file locked.");
}

TEST_F(FolderBatchTest, CountedInStepsFromTheEventLoopAndNoBatchBeforeTheCountIsThere)
{
    for (int i = 0; i < 600; ++i)
        Make(std::to_string(i) + ".mp4");
    int scheduled = 0;
    DesktopPort port = m_front.Port();
    // The fixture's port leaves this unset, and there the count is complete when HandFiles
    // returns. Setting it makes the model ask for steps, which the test then runs by hand; hence a
    // second model, recording into the same front.
    port.scheduleCountStep = [&] { ++scheduled; };
    MainDialogModel model(port);
    // Must be set before HandFiles, which starts the count.
    model.m_countStepTime = std::chrono::milliseconds::zero(); // a few entries a step
    model.HandFiles({m_videos});
    std::vector<std::string> lines = {m_front.handedLine};
    int steps = 0;
    // The limit on steps turns a count that never finishes into a failed test instead of an
    // endless loop.
    while (m_front.handedLine.find("counting") != std::string::npos && steps < 10000) {
        // HandFiles asks for the first step and each unfinished step for one more, so the number
        // asked for is always one ahead of the number run.
        ASSERT_EQ(scheduled, ++steps) << "one step asked for at a time";
        if (steps == 1) {
            model.OnEncrypt();
            EXPECT_EQ(m_front.boxes,
                      (std::vector<std::string>{std::string(DesktopMessages::kStillCounting)}));
            EXPECT_EQ(ReadFile(m_videos + "/0.mp4"), Plain("0.mp4")) << "nothing done before the count";
        }
        model.OnCountStep();
        lines.push_back(m_front.handedLine);
    }
    EXPECT_GE(steps, 3);
    EXPECT_EQ(m_front.handedLine, "1 folder: Videos (600 videos)");
    // The last line is the finished one and is passed over. rfind with position 0 can match only
    // at the start, so this tests the prefix.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("1 folder: Videos (counting: ", 0), 0u) << lines[i];
    // A step that arrives late, after the count is complete, must do nothing and ask for no other.
    model.OnCountStep();
    EXPECT_EQ(scheduled, steps) << "no step asked for once counted";
}

TEST_F(FolderBatchTest, AFolderWithoutVideosOpensNoChooser)
{
    Make("notes.txt");
    m_model.HandFiles({m_videos});
    EXPECT_EQ(m_front.handedLine, "1 folder: Videos (0 videos)");
    m_model.OnDecrypt();
    EXPECT_EQ(m_front.choosers, 0);
    // An empty line means hidden: the handed folder is used up by the command, without a result
    // line such as "No file locked." and without a box.
    EXPECT_EQ(m_front.handedLine, "");
    EXPECT_TRUE(m_front.boxes.empty());
}

} // namespace
