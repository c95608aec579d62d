// The main dialog's rules with the real operations on real files; the
// front's part (chooser, key field, boxes, help, progress, About box) as a
// fake port that records what it was asked.
#include "FakeFront.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "core/FileLock.h"
#include "desktop/AppNames.h"
#include "desktop/MainDialog.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ios>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

// Progress at once and before every file.
constexpr ProgressTiming kAtOnce{ProgressPacing::Clock::duration::zero(),
                                 ProgressPacing::Clock::duration::zero()};

class MainDialogModelTest : public testing::Test
{
protected:
    std::string MakePlain(const std::string& name)
    {
        const std::string path = m_dir / name;
        WriteFile(path, Plain(name));
        return path;
    }

    TempDir m_dir;
    FakeFront m_front;
    MainDialogModel m_model{m_front.Port()};
};

} // namespace

// ---- The batch -------------------------------------------------------------

TEST_F(MainDialogModelTest, SkipsWhatIsGoneAndReadsTheKeyOncePerBatch)
{
    m_front.chosen = {MakePlain("a.avi"), m_dir / "gone.avi", MakePlain("b.mkv"),
                      (m_dir / "gone folder") + "/c.avi"};
    m_model.OnEncrypt();

    EXPECT_EQ(m_front.keyReads, 1) << "the field cannot change during a batch";
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("a.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(m_front.chosen[2]), Locked(Plain("b.mkv"), "Abcdefgh"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "gone.avi"));
    EXPECT_TRUE(m_front.boxes.empty());

    // A second batch reads the field again.
    m_front.keyField = "Zyxwvuts";
    m_front.chosen = {MakePlain("d.avi")};
    m_model.OnEncrypt();
    EXPECT_EQ(m_front.keyReads, 2);
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("d.avi"), "Zyxwvuts"));
}

TEST_F(MainDialogModelTest, CancelInTheChooserEndsTheCommandBeforeTheKeyIsRead)
{
    const std::string path = MakePlain("a.avi");
    m_model.OnEncrypt();
    m_model.OnDecrypt();
    EXPECT_EQ(m_front.choosers, 2);
    EXPECT_EQ(m_front.keyReads, 0);
    EXPECT_TRUE(m_front.boxes.empty());
    EXPECT_EQ(ReadFile(path), Plain("a.avi"));
}

TEST_F(MainDialogModelTest, AWrongKeyIsReportedForEachFileAndTheBatchGoesOn)
{
    m_front.chosen = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    EncryptFile(m_front.chosen[0], "Qwertyui");
    EncryptFile(m_front.chosen[1], "Abcdefgh");
    EncryptFile(m_front.chosen[2], "Qwertyui");

    // Each report comes after its file is done and before the next begins.
    std::vector<std::string> reports;
    m_model.RunBatch(DecryptOperation([&](const std::string& path) {
        reports.push_back(path + ' ' + std::to_string(ReadFile(m_front.chosen[1]) == Plain("2.avi")));
    }));
    EXPECT_EQ(reports, (std::vector<std::string>{m_front.chosen[0] + " 0", m_front.chosen[2] + " 1"}));
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("1.avi"), "Qwertyui"));
    EXPECT_EQ(ReadFile(m_front.chosen[1]), Plain("2.avi"));
    EXPECT_EQ(ReadFile(m_front.chosen[2]), Locked(Plain("3.avi"), "Qwertyui"));

    // Decrypt's own report is the box "Invalid key", one for each file, each
    // naming its file in full on a line of its own.
    m_front.chosen = {m_front.chosen[0], m_front.chosen[2]};
    m_model.OnDecrypt();
    EXPECT_EQ(m_front.boxes,
              (std::vector<std::string>{"Invalid key\n" + m_front.chosen[0],
                                        "Invalid key\n" + m_front.chosen[1]}));
    EXPECT_EQ(m_front.keyReads, 2);
}

// A folder exists but is no file: the operation refuses it with a file
// error, which ends the batch there and leaves it.
TEST_F(MainDialogModelTest, TheFirstFailureEndsTheBatchAtThatFile)
{
    const std::string folder = m_dir / "folder.avi";
    std::filesystem::create_directory(folder);
    m_front.chosen = {MakePlain("1.avi"), folder, MakePlain("3.avi")};

    EXPECT_THROW(m_model.OnEncrypt(), CFileException);
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("1.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(m_front.chosen[2]), Plain("3.avi"));
    EXPECT_TRUE(m_front.boxes.empty()) << "the front's guard reports it";
}

TEST_F(MainDialogModelTest, StopsBeforeTheNextFileWhenTheUserCancelsTheProgress)
{
    m_front.chosen = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    m_front.cancelAt = 2;
    m_model.m_progressTiming = kAtOnce;
    m_model.OnEncrypt();

    EXPECT_EQ(m_front.progressShown, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(m_front.progressTotal, 3u);
    EXPECT_EQ(m_front.progressClosed, 1);
    EXPECT_EQ(ReadFile(m_front.chosen[1]), Locked(Plain("2.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(m_front.chosen[2]), Plain("3.avi"));
}

TEST_F(MainDialogModelTest, EndsBetweenTwoFilesWhenTheProgramIsToEndWithOrWithoutProgress)
{
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress ? "with progress" : "without progress");
        FakeFront front;
        front.chosen = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
        front.endAfter = 2;
        MainDialogModel model(front.Port());
        if (progress)
            model.m_progressTiming = kAtOnce;
        model.OnEncrypt();

        EXPECT_EQ(front.endAsked, 3u) << "asked before each file";
        EXPECT_EQ(front.progressClosed, progress ? 1 : 0);
        EXPECT_EQ(ReadFile(front.chosen[0]), Locked(Plain("1.avi"), "Abcdefgh"));
        EXPECT_EQ(ReadFile(front.chosen[1]), Locked(Plain("2.avi"), "Abcdefgh"));
        EXPECT_EQ(ReadFile(front.chosen[2]), Plain("3.avi"));
    }
}

TEST_F(MainDialogModelTest, AFailureClosesTheProgressWindowOnItsWayOut)
{
    m_front.chosen = {MakePlain("1.avi"), m_dir.Path()};
    m_model.m_progressTiming = kAtOnce;
    EXPECT_THROW(m_model.OnEncrypt(), CFileException);
    EXPECT_EQ(m_front.progressClosed, 1);
}

TEST_F(MainDialogModelTest, AShortBatchShowsNoProgressAndAFrontWithoutProgressIsFine)
{
    m_front.chosen = {MakePlain("1.avi"), MakePlain("2.avi")};
    m_model.OnEncrypt();
    EXPECT_TRUE(m_front.progressShown.empty());
    EXPECT_EQ(m_front.progressClosed, 0);

    DesktopPort port = m_front.Port();
    port.showProgress = nullptr;
    port.progressCancelled = nullptr;
    port.closeProgress = nullptr;
    MainDialogModel withoutProgress(port);
    withoutProgress.m_progressTiming = kAtOnce;
    withoutProgress.OnDecrypt();
    EXPECT_EQ(ReadFile(m_front.chosen[1]), Plain("2.avi"));
}

// ---- Files handed to the program -------------------------------------------------

TEST(HandedFilesLine, NamesTheFilesAsFarAsTheLineHasRoom)
{
    const std::vector<std::string> twelve = {"/v/clip01.mp4", "/v/clip02.mp4", "/v/clip03.mp4",
                                             "/v/clip04.mp4", "/v/clip05.mp4", "/v/clip06.mp4",
                                             "/v/clip07.mp4", "/v/clip08.mp4", "/v/clip09.mp4",
                                             "/v/clip10.mp4", "/v/clip11.mp4", "/v/clip12.mp4"};
    const std::string longName(60, 'x');
    const struct {
        std::vector<std::string> paths;
        std::string_view separators;
        std::string line;
    } cases[] = {
        {{}, kPosixFolderSeparators, ""},
        {{"/home/ann/clip.mp4"}, kPosixFolderSeparators, "1 file: clip.mp4"},
        {{"/v/clip.mp4", "/v/film.mkv", "/w/show.avi"},
         kPosixFolderSeparators,
         "3 files: clip.mp4, film.mkv, show.avi"},
        {twelve, kPosixFolderSeparators, "12 files: clip01.mp4, clip02.mp4, ..."},
        // The last name needs no room for the ending.
        {{"/v/aaaaaaaaaaaaaaa", "/v/bbbbbbbbbbbbbbbbbb"},
         kPosixFolderSeparators,
         "2 files: aaaaaaaaaaaaaaa, bbbbbbbbbbbbbbbbbb"},
        {{"/v/aaaaaaaaaaaaaaa", "/v/bbbbbbbbbbbbbbbbbb", "/v/c"},
         kPosixFolderSeparators,
         "3 files: aaaaaaaaaaaaaaa, ..."},
        // The first name stands whole, however long.
        {{"/v/" + longName, "/v/b.mp4"}, kPosixFolderSeparators, "2 files: " + longName + ", ..."},
        // Characters, not bytes: "é" is two bytes and one character.
        {{"/v/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.mp4",
          "/v/b.mp4", "/v/c.mp4"},
         kPosixFolderSeparators,
         "3 files: \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.mp4, "
         "b.mp4, c.mp4"},
        // A folder (also with a separator at its end) and a device are named
        // like files; they are refused at their turn.
        {{"/v/clip.mp4", "/home/ann/Videos/", "/dev/null", "/"},
         kPosixFolderSeparators,
         "4 files: clip.mp4, Videos, null, /"},
        {{"C:\\Users\\Ann\\clip.mp4", "C:\\Users\\Ann\\Videos", "C:\\", "\\\\server\\share\\film.mkv"},
         kWindowsFolderSeparators,
         "4 files: clip.mp4, Videos, C:\\, film.mkv"},
        // On Windows a ":" ends a folder only as a drive's: one that names a
        // file's stream is a part of its name.
        {{"C:\\v\\ads.bin:stream"}, kWindowsFolderSeparators, "1 file: ads.bin:stream"},
        {{"\\\\?\\C:\\v\\clip.mp4:Zone.Identifier:$DATA"},
         kWindowsFolderSeparators,
         "1 file: clip.mp4:Zone.Identifier:$DATA"},
        {{"D:film.mkv", "D:", "ads.bin:s", "1:x", "\\\\?\\C:"},
         kWindowsFolderSeparators,
         "5 files: film.mkv, D:, ads.bin:s, 1:x, C:"},
        // On Linux "\" is a character of a name.
        {{"/v/a\\b.mp4"}, kPosixFolderSeparators, "1 file: a\\b.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HandedFilesLine(c.paths, c.separators), c.line);
    }
    EXPECT_EQ(HandedFilesList({"/v/clip.mp4", "/w/Videos/", "/dev/null"}),
              "/v/clip.mp4\n/w/Videos/\n/dev/null");
}

TEST_F(MainDialogModelTest, HandedFilesReplaceTheChooserOnce)
{
    const std::vector<std::string> handed = {MakePlain("clip.mp4"), m_dir / "gone.avi",
                                             MakePlain("film.mkv")};
    m_model.HandFiles(handed);
    EXPECT_EQ(m_front.handedLine, "3 files: clip.mp4, gone.avi, film.mkv");
    EXPECT_EQ(m_front.handedList, handed[0] + "\n" + handed[1] + "\n" + handed[2]);

    // The line stays while its batch runs. A handed file that names nothing
    // is said, and the batch goes on.
    std::vector<std::string> linesDuringBatch;
    m_model.RunBatch(
        [&](const std::string& path, const std::string& key) {
            linesDuringBatch.push_back(m_front.handedLine);
            EncryptFile(path, key);
        },
        BatchVerb::lock);
    EXPECT_EQ(m_front.choosers, 0);
    EXPECT_EQ(linesDuringBatch, std::vector<std::string>(2, "3 files: clip.mp4, gone.avi, film.mkv"));
    EXPECT_EQ(m_front.boxes, (std::vector<std::string>{handed[1] + " was not found."}));
    EXPECT_EQ(ReadFile(handed[0]), Locked(Plain("clip.mp4"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(handed[2]), Locked(Plain("film.mkv"), "Abcdefgh"));
    EXPECT_EQ(m_front.handedLine, "2 files locked.") << "then the line says what its batch did";
    EXPECT_EQ(m_front.handedList, "");
    EXPECT_TRUE(m_model.HandedFiles().empty());

    // The next command asks the chooser again, and the line goes; a chosen
    // file that is gone is passed over quietly.
    m_front.chosen = {handed[0], handed[1]};
    m_model.OnDecrypt();
    EXPECT_EQ(m_front.choosers, 1);
    EXPECT_EQ(m_front.handedLine, "");
    EXPECT_EQ(m_front.boxes.size(), 1U);
    EXPECT_EQ(ReadFile(handed[0]), Plain("clip.mp4"));

    // One file, unlocked.
    m_model.HandFiles({handed[2]});
    m_model.OnDecrypt();
    EXPECT_EQ(m_front.handedLine, "1 file unlocked.");
    m_model.HandFiles({handed[1]});
    m_model.OnEncrypt();
    EXPECT_EQ(m_front.handedLine, "No file locked.");
    m_model.HandFiles({handed[0]});
    EXPECT_EQ(m_front.handedLine, "1 file: clip.mp4") << "files handed anew replace the last batch's line";
}

TEST_F(MainDialogModelTest, HandedFilesKeepTheBatchRules)
{
    // A 7-byte file that starts with the key: it matches, and is too short to
    // hold a saved header, which fails it.
    m_front.keyField = "Abcdefg";
    const std::string tooShort = m_dir / "short";
    WriteFile(tooShort, "Abcdefg");
    const std::vector<std::string> handed = {MakePlain("1.avi"), MakePlain("2.avi"), tooShort,
                                             MakePlain("4.avi")};
    EncryptFile(handed[0], "Qwertyui");
    EncryptFile(handed[1], "Abcdefg");
    EncryptFile(handed[3], "Abcdefg");

    // "Invalid key" for the first, the second unlocked, the third fails:
    // the first failure ends the batch, and the line goes all the same.
    m_model.HandFiles(handed);
    EXPECT_EQ(m_front.handedLine, "4 files: 1.avi, 2.avi, short, 4.avi");
    EXPECT_THROW(m_model.OnDecrypt(), CFileException);
    EXPECT_EQ(m_front.boxes, (std::vector<std::string>{"Invalid key\n" + handed[0]}));
    EXPECT_EQ(ReadFile(handed[1]), Plain("2.avi"));
    EXPECT_EQ(ReadFile(handed[3]), Locked(Plain("4.avi"), "Abcdefg"));
    EXPECT_EQ(m_front.handedLine, "1 file unlocked.") << "the files before the failure are done";
    EXPECT_EQ(m_front.choosers, 0);

    // Files handed again replace those not acted on yet; none hides the line.
    m_model.HandFiles({handed[0]});
    m_model.HandFiles({handed[1], handed[3]});
    EXPECT_EQ(m_front.handedLine, "2 files: 2.avi, 4.avi");
    m_model.HandFiles({});
    EXPECT_EQ(m_front.handedLine, "");
    m_model.OnEncrypt();
    EXPECT_EQ(m_front.choosers, 1);
}

TEST_F(MainDialogModelTest, WithoutFilesHandedTheLineIsNeverShown)
{
    m_front.chosen = {MakePlain("a.avi")};
    m_model.OnEncrypt();
    m_model.OnDecrypt();
    EXPECT_EQ(m_front.handedLineShown, 0);
}

// ---- The key rule ------------------------------------------------------------

TEST_F(MainDialogModelTest, EncryptIsEnabledExactlyAtEightBytesAndTheKeyIsTheFirstEight)
{
    const struct {
        std::optional<std::string> field;
        bool encrypt;
        std::string key;
    } cases[] = {
        {"abcdefgh", true, "abcdefgh"},
        {"abcdefg", false, "abcdefg"},
        {"abcdefghi", false, "abcdefgh"},
        {"", false, ""},
        {"        ", true, "        "},
        {"abcdef\xC3\xA9", true, "abcdef\xC3\xA9"}, // counted in bytes
        {"abcdefg\xC3\xA9", false, "abcdefg\xC3"},
        {std::string("ab\0defgh", 8), true, "ab"}, // a key ends at its first zero byte
        {std::nullopt, false, ""},                 // a character the key's encoding lacks: no key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.value_or("<no key>"));
        m_front.keyField = c.field;
        EXPECT_EQ(m_model.EncryptEnabled(), c.encrypt);
        EXPECT_EQ(m_model.ReadKey(), c.key);
    }
}

// ---- About and help ----------------------------------------------------------

TEST(AboutCommand, IgnoresTheLowFourBits)
{
    const struct {
        unsigned id;
        bool about;
    } cases[] = {{0x0010, true},  {0x0011, true},  {0x0018, true},  {0x001F, true},  {0x0000, false},
                 {0x000F, false}, {0x0020, false}, {0x0110, false}, {0xF060, false}, {0xF010, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAboutCommand(c.id), c.about) << std::hex << c.id;
}

TEST_F(MainDialogModelTest, TheAboutEntryAndTheHelpButtonOpenTheAboutBox)
{
    EXPECT_TRUE(m_model.OnSysCommand(IDM_ABOUT));
    EXPECT_TRUE(m_model.OnSysCommand(IDM_ABOUT | 0xF));
    for (unsigned other : {0x0020u, 0xF060u, 0xF010u, 0x0000u})
        EXPECT_FALSE(m_model.OnSysCommand(other)) << std::hex << other;
    EXPECT_EQ(m_front.aboutBoxes, 2);
    m_model.OnHelpButton();
    EXPECT_EQ(m_front.aboutBoxes, 3);
    EXPECT_EQ(m_front.keyReads, 0);
}

TEST(Help, OpensThePageAtTheTopicOfTheDialogInUse)
{
    FakeFront front;
    const DesktopPort port = front.Port();
    OnHelp(port, "/x/quorvel.html", IDD_MAIN);
    OnHelp(port, "/x/quorvel.html", IDD_ABOUT);
    OnHelp(port, "/x/quorvel.html", 4242);
    EXPECT_EQ(front.helpOpened,
              (std::vector<std::pair<std::string, std::string>>{
                  {"/x/quorvel.html", "main-dialog"},
                  {"/x/quorvel.html", "about-box"},
                  {"/x/quorvel.html", ""},
              }));
    EXPECT_TRUE(front.boxes.empty());
}

TEST(Help, SaysFailedToLaunchHelpWhenThePageCannotBeOpened)
{
    FakeFront front;
    front.helpLaunches = false;
    OnHelp(front.Port(), "/x/quorvel.html", IDD_MAIN);
    EXPECT_EQ(front.boxes, std::vector<std::string>{"Failed to launch help."});

    DesktopPort noViewer = front.Port();
    noViewer.openHelp = nullptr;
    OnHelp(noViewer, "/x/quorvel.html", IDD_MAIN);
    EXPECT_EQ(front.boxes.size(), 2u);
}

// ---- The pacing of progress ------------------------------------------------------

TEST(ProgressPacing, ComesUpAfterASecondOfWorkThenAtMostTwentyTimesASecond)
{
    using namespace std::chrono_literals;
    const ProgressPacing::Clock::time_point start{};
    ProgressPacing pacing(start, ProgressTiming{});
    EXPECT_FALSE(pacing.Due(start));
    EXPECT_FALSE(pacing.Due(start + 999ms));
    EXPECT_FALSE(pacing.Shown());
    EXPECT_TRUE(pacing.Due(start + 1000ms));
    EXPECT_TRUE(pacing.Shown());
    EXPECT_FALSE(pacing.Due(start + 1001ms));
    EXPECT_FALSE(pacing.Due(start + 1049ms));
    EXPECT_TRUE(pacing.Due(start + 1050ms));
    EXPECT_FALSE(pacing.Due(start + 1080ms));
    EXPECT_TRUE(pacing.Due(start + 1200ms)) << "a slow file is followed by an update at once";
}

// A box that waits for the user holds the clock: the window comes after a
// second of the program's own work, not because the user took long to read.
TEST(ProgressPacing, TheTimeABoxWaitsForTheUserDoesNotCount)
{
    using namespace std::chrono_literals;
    const ProgressPacing::Clock::time_point start{};
    ProgressPacing pacing(start, ProgressTiming{});
    pacing.Pause(start + 200ms);
    pacing.Resume(start + 5200ms);
    EXPECT_FALSE(pacing.Due(start + 5200ms));
    EXPECT_FALSE(pacing.Due(start + 5999ms));
    EXPECT_TRUE(pacing.Due(start + 6000ms));

    pacing.Pause(start + 6010ms);
    pacing.Resume(start + 9000ms);
    EXPECT_FALSE(pacing.Due(start + 9030ms)) << "40 ms of work since the update";
    EXPECT_TRUE(pacing.Due(start + 9040ms));
}
