// The batch's existence check where the system can fail to look: a name
// too long for the file system, a loop of links.
#include "FakeFront.h"
#include "ModelFixture.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "desktop/FailureReport.h"
#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>

// Only "nothing there" passes a path over; a path that cannot be looked at
// (a name too long, a loop of links) ends the batch with a file error naming
// it.
TEST(BatchExistenceCheck, AFailureToLookEndsTheBatchNamingThePath)
{
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "a loop of links" : "a name too long");
        TempDir dir;
        FakeFront front;
        MainDialogModel model(front.Port());
        const auto makePlain = [&](const std::string& name) {
            WriteFile(dir / name, Plain(name));
            return dir / name;
        };
        std::string unseen = dir / std::string(300, 'n');
        if (loop) {
            unseen = dir / "loop-a";
            std::filesystem::create_symlink("loop-b", unseen);
            std::filesystem::create_symlink("loop-a", dir / "loop-b");
        }
        front.chosen = {makePlain("1.avi"), unseen, makePlain("3.avi")};
        try {
            model.OnEncrypt();
            ADD_FAILURE() << "no file error";
        } catch (const CFileException& error) {
            EXPECT_EQ(error.m_strFileName, unseen);
            if (loop) {
                const FailureReport report = ReportFor(std::current_exception(), CommandSource::control);
                EXPECT_EQ(report.text, unseen + " contains an invalid path.");
                EXPECT_EQ(report.style, BoxStyle::kIconStop);
            }
        }
        EXPECT_EQ(ReadFile(front.chosen[0]), Locked(Plain("1.avi"), "Abcdefgh"));
        EXPECT_EQ(ReadFile(front.chosen[2]), Plain("3.avi"));
    }
}
