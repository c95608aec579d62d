// A desktop batch whose journal cannot be written (its state folder cannot
// be made) still runs, and says so in one box, once.

#include "BatchSpy.h"
#include "FakeFront.h"
#include "FileHolders.h"
#include "TestFiles.h"

#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(JournalProblem, ABatchWithoutAJournalRunsAndSaysSoOnce)
{
    TempDir dir;
    WriteFile(dir / "not-a-folder", "");
    const std::string saved = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    setenv("XDG_STATE_HOME", (dir / "not-a-folder").c_str(), 1);
    FakeFront front;
    for (int i = 0; i < 3; ++i) {
        front.chosen.push_back(dir / std::string("f").append(std::to_string(i)));
        WriteFile(front.chosen.back(), Pattern(40, 'e'));
    }
    MainDialogModel model(front.Port());
    model.OnEncrypt();
    model.OnDecrypt();
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
    ASSERT_EQ(front.boxes.size(), 1u);
    EXPECT_EQ(front.boxes[0].rfind("The journal of this batch cannot be written (", 0), 0u) << front.boxes[0];
    EXPECT_NE(front.boxes[0].find("its files cannot be put right automatically."), std::string::npos);
    EXPECT_EQ(ReadFile(front.chosen[2]), Pattern(40, 'e')) << "locked and unlocked again";
}

// The journal fails as the first chunk begins, while its files are held: its
// box waits until the batch holds none, at chunks of 4 files as well as at
// the batch's own.
TEST(JournalProblem, ItsBoxComesWithNoFileHeld)
{
    for (const unsigned jobs : {0u, 4u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        TempDir dir;
        WriteFile(dir / "not-a-folder", "");
        const std::string saved = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
        setenv("XDG_STATE_HOME", (dir / "not-a-folder").c_str(), 1);
        FakeFront front;
        for (int i = 0; i < 14; ++i) {
            front.chosen.push_back(dir / std::string("f").append(std::to_string(i)));
            WriteFile(front.chosen.back(), Pattern(40, 'e'));
        }
        std::vector<std::string> heldAtBox;
        front.onBox = [&](std::string_view) {
            for (const std::string& path : front.chosen)
                if (const std::string why = WhyOthersCannotTakeAlone(path); !why.empty())
                    heldAtBox.push_back(why);
        };
        MainDialogModel model(front.Port());
        BatchLog log;
        log.jobs = jobs;
        model.m_fileBatch = WatchedBatch(log);
        model.OnEncrypt();
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
        ASSERT_EQ(front.boxes.size(), 1u);
        EXPECT_EQ(front.boxes[0].rfind("The journal of this batch cannot be written (", 0), 0u)
            << front.boxes[0];
        EXPECT_EQ(heldAtBox, std::vector<std::string>());
        for (const std::string& path : front.chosen)
            EXPECT_EQ(ReadFile(path).size(), 48u) << path << " locked all the same";
    }
}

} // namespace
