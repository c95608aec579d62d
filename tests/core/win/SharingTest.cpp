// Other programs at work on the same files: a file that another program
// has open, even one that shares everything as a player does, is refused
// untouched; while the file is being changed, no other program can open
// it; a file another program has mapped into its memory, which no sharing
// mode keeps out, stays locked when it cannot be shortened; and two
// programs racing on the same files corrupt none.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "OtherPrograms.h"
#include "Processes.h"
#include "TestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kKey = "Race-Key";
const std::string kPlain = "0123456789ABCDEFGHIJ";

// A view of the file in another program's memory outlives the handles it
// was made with, so the open gets through; only cutting the saved header
// off is refused.
TEST(OtherProgram, FileMappedElsewhereIsReportedByNameAndStaysLocked)
{
    TempDir dir;
    const std::string path = dir / "mapped.mp4";
    WriteFile(path, Locked(kPlain, kKey));

    {
        HelperProcess viewer({"map", path});
        const std::string said = viewer.ReadLine();
        ASSERT_EQ(said, "mapped");

        int reports = 0;
        const auto error = CaughtFromOperation(false, path, kKey, reports);
        ASSERT_TRUE(error.has_value()) << "the file was shortened under a view";
        EXPECT_EQ(error->m_cause, CFileException::sharingViolation);
        EXPECT_EQ(error->m_lOsError, ERROR_USER_MAPPED_FILE);
        EXPECT_EQ(error->GetErrorMessage(), "A sharing violation occurred while accessing " + path + ".");
        EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey)) << "not left locked as it was";
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(viewer.Finish(), 0);
    }

    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(false, path, kKey, reports).has_value());
    EXPECT_EQ(ReadFile(path), kPlain);
}

TEST(OtherProgram, FileAPlayerHasOpenIsRefusedUntouchedUntilItLetsGo)
{
    TempDir dir;
    const PlainAndLocked files = MakePlainAndLocked(dir, kPlain, kKey);
    const std::string& plainPath = files.plain;
    const std::string& lockedPath = files.locked;

    {
        PlayerHoldingFile holdPlain(plainPath);
        PlayerHoldingFile holdLocked(lockedPath);
        ASSERT_TRUE(holdPlain.Holding()) << holdPlain.Said();
        ASSERT_TRUE(holdLocked.Holding()) << holdLocked.Said();
        ExpectBothRefusedAsShared(files, kKey, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(ReadFile(plainPath), kPlain);
        EXPECT_EQ(ReadFile(lockedPath), Locked(kPlain, kKey));
    }

    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(true, plainPath, kKey, reports).has_value());
    EXPECT_EQ(ReadFile(plainPath), Locked(kPlain, kKey));
    EXPECT_FALSE(CaughtFromOperation(false, lockedPath, kKey, reports).has_value());
    EXPECT_EQ(ReadFile(lockedPath), kPlain);
    EXPECT_EQ(reports, 0);
}

TEST(OtherProgram, CannotOpenTheFileWhileItIsBeingChanged)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, kPlain);

    // A player starts between the saved header and the key block.
    FaultySysCalls sys;
    std::string playerSaid;
    sys.BeforeEachCall([&](FaultySysCalls::Call call, std::size_t) {
        if (call == FaultySysCalls::Call::flush) {
            PlayerHoldingFile player(path);
            playerSaid = player.Said();
        }
    });
    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(true, path, kKey, reports, sys).has_value());
    EXPECT_EQ(playerSaid, "error " + std::to_string(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
}

// Exit codes of quorvel-test-helper race.
enum RaceExit { kRaceOk = 0 };

TEST(OtherProgram, TwoProgramsRacingOnTheSameFilesCorruptNone)
{
    TempDir dir;
    const RacedFiles files(dir);
    std::vector<std::string> args = {"race", "60", kKey};
    args.insert(args.end(), files.paths.begin(), files.paths.end());

    HelperProcess first(args);
    HelperProcess second(args);
    EXPECT_EQ(first.Finish(), kRaceOk);
    EXPECT_EQ(second.Finish(), kRaceOk);
    files.ExpectAsTheyWere();
}

} // namespace
