// The main dialog's rules with the real operations on real files; the
// front's part (chooser, key field, boxes, help, progress, About box) as a
// fake port that records what it was asked.
#include "BatchSpy.h"
#include "FakeFront.h"
#include "ModelFixture.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "core/FileLock.h"
#include "desktop/AppNames.h"
#include "desktop/DesktopMessages.h"
#include "desktop/FailureReport.h"
#include "desktop/MainDialog.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ios>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// "c7.avi" for prefix "c" and number 7.
std::string Numbered(std::string_view prefix, std::size_t number)
{
    std::string name(prefix);
    name += std::to_string(number);
    name += ".avi";
    return name;
}

// Progress at once and before every file.
constexpr ProgressTiming kAtOnce{ProgressPacing::Clock::duration::zero(),
                                 ProgressPacing::Clock::duration::zero()};

class MainDialogModelTest : public ModelFixture
{};

} // namespace

// ---- The batch -------------------------------------------------------------

// The batch gets the chosen paths as they are, in their order, and the key
// as it stands in the field when the command starts, at most its first 8
// bytes: the field cannot change during a batch as a person uses the dialog
// (every window the batch brings up is modal); a change made all the same
// reaches the next batch only.
TEST_F(MainDialogModelTest, SkipsWhatIsGoneAndReadsTheKeyOncePerBatch)
{
    const std::string removed = MakePlain("e.avi");
    m_front.chosen = {MakePlain("a.avi"), m_dir / "gone.avi", MakePlain("b.mkv"),
                      (m_dir / "gone folder") + "/c.avi", removed};
    m_front.keyField = "AbcdefghXYZ";
    BatchLog log;
    // Another program deletes e.avi once the batch has begun.
    log.beforeChunk = [&](std::size_t, std::size_t) { std::filesystem::remove(removed); };
    log.beforeReport = [&](std::size_t, const BatchResult&) { m_front.keyField = "xyz"; };
    m_model.m_fileBatch = WatchedBatch(log);
    m_model.OnEncrypt();

    EXPECT_EQ(log.paths, m_front.chosen);
    EXPECT_EQ(log.key, "Abcdefgh");
    EXPECT_TRUE(log.passOverVanished);
    EXPECT_EQ(log.reports,
              (std::vector<std::pair<std::size_t, BatchOutcome>>{{0, BatchOutcome::done},
                                                                 {1, BatchOutcome::vanished},
                                                                 {2, BatchOutcome::done},
                                                                 {3, BatchOutcome::vanished},
                                                                 {4, BatchOutcome::vanished}}));
    EXPECT_EQ(m_front.keyReads, 1) << "the field cannot change during a batch";
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("a.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(m_front.chosen[2]), Locked(Plain("b.mkv"), "Abcdefgh"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "gone.avi"));
    EXPECT_FALSE(std::filesystem::exists(removed));
    EXPECT_TRUE(m_front.boxes.empty());
    EXPECT_EQ(m_model.ReadKey(), "xyz");

    // A second batch reads the field again.
    log.beforeChunk = nullptr;
    log.beforeReport = nullptr;
    m_front.keyField = "Zyxwvuts";
    m_front.chosen = {MakePlain("d.avi")};
    m_model.OnEncrypt();
    EXPECT_EQ(m_front.keyReads, 3);
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("d.avi"), "Zyxwvuts"));
}

// Far more than the 260 characters the classic chooser could return: every
// chosen file reaches the batch, in the chooser's order.
TEST_F(MainDialogModelTest, ThousandsOfChosenFilesAreAllProcessedInTheirOrder)
{
    for (int i = 0; i < 3000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "clip %04d.avi", i);
        m_front.chosen.push_back(m_dir / name);
        WriteFile(m_front.chosen.back(), "");
    }
    std::vector<std::string> calls;
    m_model.m_fileBatch = OneAfterAnother([&](const std::string& path, std::string_view) {
        calls.push_back(path);
        return BatchOutcome::done;
    });
    m_model.OnEncrypt();
    EXPECT_EQ(calls, m_front.chosen);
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

    // Each box comes once its file and every file before it are done.
    std::vector<bool> secondRestoredAtBox;
    m_front.onBox = [&](std::string_view) {
        secondRestoredAtBox.push_back(ReadFile(m_front.chosen[1]) == Plain("2.avi"));
    };
    m_model.OnDecrypt();
    ASSERT_EQ(secondRestoredAtBox.size(), 2u);
    EXPECT_TRUE(secondRestoredAtBox[1]);
    m_front.onBox = nullptr;
    m_front.boxes.clear();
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
// error, which ends the batch there and leaves it; so does running out of
// memory. Each is reported once, by the front's guard.
TEST_F(MainDialogModelTest, TheFirstFailureEndsTheBatchAtThatFile)
{
    const std::string folder = m_dir / "folder.avi";
    std::filesystem::create_directory(folder);
    m_front.chosen = {MakePlain("1.avi"), folder, MakePlain("3.avi")};
    const auto reportOf = [](MainDialogModel& model) {
        FailureReport report{};
        try {
            model.OnEncrypt();
            ADD_FAILURE() << "the failure did not leave the command";
        } catch (...) {
            report = ReportFor(std::current_exception(), CommandSource::control);
        }
        return report;
    };

    const FailureReport refused = reportOf(m_model);
    EXPECT_EQ(refused.text, "Access to " + folder + " was denied.");
    EXPECT_EQ(refused.style, BoxStyle::kIconStop);
    EXPECT_EQ(ReadFile(m_front.chosen[0]), Locked(Plain("1.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(m_front.chosen[2]), Plain("3.avi"));
    EXPECT_TRUE(m_front.boxes.empty()) << "the front's guard reports it";

    FakeFront front;
    front.chosen = {MakePlain("4.avi"), MakePlain("5.avi"), MakePlain("6.avi")};
    MainDialogModel model(front.Port());
    model.m_fileBatch = OneAfterAnother([&](const std::string& path, std::string_view key) {
        if (path == front.chosen[1])
            throw std::bad_alloc();
        EncryptFile(path, key);
        return BatchOutcome::done;
    });
    const FailureReport outOfMemory = reportOf(model);
    EXPECT_EQ(outOfMemory.text, "Out of memory.");
    EXPECT_EQ(outOfMemory.style, BoxStyle::kIconExclamation | BoxStyle::kSystemModal);
    EXPECT_EQ(ReadFile(front.chosen[0]), Locked(Plain("4.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(front.chosen[1]), Plain("5.avi"));
    EXPECT_EQ(ReadFile(front.chosen[2]), Plain("6.avi"));
    EXPECT_TRUE(front.boxes.empty());
}

// A batch that goes one file after another asks before each file.
TEST_F(MainDialogModelTest, StopsBeforeTheNextFileWhenTheUserCancelsTheProgress)
{
    m_front.chosen = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    m_front.cancelAt = 2;
    m_model.m_progressTiming = kAtOnce;
    m_model.m_fileBatch = OneAfterAnother([](const std::string& path, std::string_view key) {
        EncryptFile(path, key);
        return BatchOutcome::done;
    });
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
        model.m_fileBatch = OneAfterAnother([](const std::string& path, std::string_view key) {
            EncryptFile(path, key);
            return BatchOutcome::done;
        });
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

// The program's end (a signal, the session's end) as the front tells it:
// an idle or choosing dialog ends at once, and the files chosen meanwhile
// are left alone; a running batch opens no further file and the dialog ends
// once it is over, also when a failure ends it; the front's own answer
// between two chunks counts the same.
TEST_F(MainDialogModelTest, TheProgramsEndEndsAnIdleDialogAtOnceAndARunningBatchAfterIt)
{
    EXPECT_EQ(m_front.dialogEnded, 0);
    m_model.EndProgram();
    EXPECT_EQ(m_front.dialogEnded, 1) << "idle";

    enum class When { inTheChooser, inABox, inAFailingFile, askedOfTheFront };
    for (const When when : {When::inTheChooser, When::inABox, When::inAFailingFile, When::askedOfTheFront}) {
        SCOPED_TRACE(static_cast<int>(when));
        FakeFront front;
        const std::string prefix = "w" + std::to_string(static_cast<int>(when));
        for (std::size_t i = 0; i < 3; ++i)
            front.chosen.push_back(MakePlain(Numbered(prefix, i)));
        EncryptFile(front.chosen[0], "Qwertyui"); // its Invalid key box comes between two files
        for (std::size_t i = 1; i < 3; ++i)
            EncryptFile(front.chosen[i], "Abcdefgh");
        if (when == When::askedOfTheFront)
            front.endAfter = 1;
        MainDialogModel model(front.Port());
        int endedDuring = -1;
        const auto endNow = [&] {
            model.EndProgram();
            endedDuring = front.dialogEnded;
        };
        if (when == When::inTheChooser)
            model.m_port.chooseFiles = [&] {
                endNow();
                return front.chosen;
            };
        if (when == When::inABox)
            front.onBox = [&](std::string_view) { endNow(); };
        // One file a chunk.
        model.m_fileBatch = OneAfterAnother([&](const std::string& path, std::string_view key) {
            if (when == When::inAFailingFile) {
                endNow();
                throw CFileException(CFileException::accessDenied, 0, path);
            }
            return DecryptFile(path, key) == DecryptResult::unlocked ? BatchOutcome::done
                                                                     : BatchOutcome::invalidKey;
        });
        if (when == When::inAFailingFile) {
            EXPECT_THROW(model.OnDecrypt(), CFileException);
        } else {
            model.OnDecrypt();
        }

        if (when == When::inTheChooser) {
            EXPECT_EQ(endedDuring, 1) << "no batch runs yet: the dialog ends at once";
        } else if (when != When::askedOfTheFront) {
            EXPECT_EQ(endedDuring, 0) << "ended while the batch ran";
        }
        EXPECT_EQ(front.dialogEnded, 1) << "not ended once, when the batch was over";
        // The files after the end's request are untouched: the chooser's
        // before the first, the box's and the front's after the first.
        const std::size_t untouchedFrom = when == When::inTheChooser ? 0 : 1;
        for (std::size_t i = untouchedFrom; i < 3; ++i)
            EXPECT_EQ(ReadFile(front.chosen[i]),
                      Locked(Plain(Numbered(prefix, i)), i == 0 ? "Qwertyui" : "Abcdefgh"))
                << i;
    }

    // No one is left to answer a box: those of the chunk in hand after the
    // first are not shown.
    FakeFront front;
    for (std::size_t i = 0; i < 3; ++i) {
        front.chosen.push_back(MakePlain(Numbered("box", i)));
        EncryptFile(front.chosen.back(), "Qwertyui");
    }
    MainDialogModel model(front.Port());
    front.onBox = [&](std::string_view) { model.EndProgram(); };
    BatchLog log;
    log.jobs = 4;
    model.m_fileBatch = WatchedBatch(log);
    model.OnDecrypt();
    EXPECT_EQ(log.chunks.size(), 1u);
    EXPECT_EQ(front.boxes.size(), 1u);
    EXPECT_EQ(front.dialogEnded, 1);
}

// However fast the files go, the window comes up and is brought up to date
// only when the pacing says so (ProgressPacing below): with an update due
// once an hour, it shows its first count alone; with the window due after
// an hour of work, it never comes.
TEST_F(MainDialogModelTest, TheProgressIsShownAndUpdatedOnlyWhenThePacingSays)
{
    using namespace std::chrono_literals;
    for (const bool showAtOnce : {true, false}) {
        SCOPED_TRACE(showAtOnce ? "updated once an hour" : "shown after an hour");
        FakeFront front;
        for (std::size_t i = 0; i < 5; ++i)
            front.chosen.push_back(MakePlain(Numbered(showAtOnce ? "u" : "s", i)));
        MainDialogModel model(front.Port());
        model.m_progressTiming = showAtOnce ? ProgressTiming{0s, 1h} : ProgressTiming{1h, 0s};
        model.m_fileBatch = OneAfterAnother([](const std::string& path, std::string_view key) {
            EncryptFile(path, key);
            return BatchOutcome::done;
        });
        model.OnEncrypt();
        EXPECT_EQ(front.progressShown, showAtOnce ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
        EXPECT_EQ(front.progressClosed, showAtOnce ? 1 : 0);
        EXPECT_EQ(ReadFile(front.chosen[4]), Locked(Plain(Numbered(showAtOnce ? "u" : "s", 4)), "Abcdefgh"));
    }
}

// The real batch, a few files held at a time: Cancel and the program's end
// are asked before each chunk of files, and only the chunk in hand finishes.
TEST_F(MainDialogModelTest, CancelOrTheProgramsEndLetOnlyTheChunkInHandFinish)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "the program's end");
        FakeFront front;
        const std::string_view prefix = cancel ? "c" : "e";
        for (std::size_t i = 0; i < 20; ++i)
            front.chosen.push_back(MakePlain(Numbered(prefix, i)));
        if (cancel)
            front.cancelAt = 1;
        else
            front.endAfter = 1;
        MainDialogModel model(front.Port());
        model.m_progressTiming = kAtOnce;
        BatchLog log;
        log.jobs = 4;
        model.m_fileBatch = WatchedBatch(log);
        model.OnEncrypt();

        ASSERT_EQ(log.chunks.size(), 1u);
        const std::size_t end = log.chunks[0].second;
        EXPECT_LT(end, front.chosen.size()) << "one chunk took every file";
        EXPECT_EQ(log.stopsAsked, 2u);
        EXPECT_EQ(log.Reported(), end);
        EXPECT_EQ(front.progressClosed, 1);
        for (std::size_t i = 0; i < front.chosen.size(); ++i) {
            const std::string name = Numbered(prefix, i);
            EXPECT_EQ(ReadFile(front.chosen[i]), i < end ? Locked(Plain(name), "Abcdefgh") : Plain(name))
                << i;
        }
    }
}

// The window counts the files the batch has reported (done, left locked,
// passed over), never one it still has in hand.
TEST_F(MainDialogModelTest, TheProgressCountsOnlyTheFilesReported)
{
    for (std::size_t i = 0; i < 12; ++i) {
        m_front.chosen.push_back(MakePlain(Numbered("", i)));
        EncryptFile(m_front.chosen.back(), i % 5 == 1 ? "Qwertyui" : "Abcdefgh");
    }
    m_front.chosen.insert(m_front.chosen.begin() + 4, m_dir / "gone.avi");
    BatchLog log;
    log.jobs = 3;
    m_model.m_progressTiming = kAtOnce;
    m_model.m_fileBatch = WatchedBatch(log);
    m_model.OnDecrypt();

    ASSERT_EQ(log.Reported(), m_front.chosen.size());
    ASSERT_GE(log.chunks.size(), 5u);
    std::vector<std::size_t> reportedAtChunk;
    for (const auto& [first, end] : log.chunks)
        reportedAtChunk.push_back(first);
    EXPECT_EQ(m_front.progressShown, reportedAtChunk);
    EXPECT_EQ(m_front.progressTotal, m_front.chosen.size());
    EXPECT_EQ(m_front.boxes.size(), 3u);
}

// A failure, then files the batch had begun on and could not put back: the
// guard's report of the failure names each of them after its own text.
TEST_F(MainDialogModelTest, FilesNotPutBackAfterTheFailureAreNamedInItsReport)
{
    for (const BatchOperation operation : {BatchOperation::encrypt, BatchOperation::decrypt}) {
        SCOPED_TRACE(operation == BatchOperation::encrypt ? "Encrypt" : "Decrypt");
        FakeFront front;
        front.chosen = {"/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi", "/v/5.avi"};
        MainDialogModel model(front.Port());
        model.m_progressTiming = kAtOnce;
        model.m_fileBatch = [](std::span<const std::string_view>, const BatchOptions& options,
                               BatchObserver& observer) {
            EXPECT_TRUE(options.stopAtFirstFailure);
            EXPECT_TRUE(options.passOverVanished);
            const auto error = [](CFileException::Cause cause, const char* path) {
                return std::make_exception_ptr(CFileException(cause, -1, path));
            };
            EXPECT_FALSE(observer.StopRequested());
            observer.ChunkStarting(0, 5);
            observer.Report(0, {BatchOutcome::done, nullptr});
            observer.Report(1, {BatchOutcome::failed, error(CFileException::hardIO, "/v/2.avi")});
            observer.Report(2, {BatchOutcome::notPutBack, error(CFileException::diskFull, "/v/3.avi")});
            observer.Report(4, {BatchOutcome::notPutBack, error(CFileException::hardIO, "")});
            return BatchEnd{5, false, true};
        };
        FailureReport report{};
        try {
            operation == BatchOperation::encrypt ? model.OnEncrypt() : model.OnDecrypt();
            ADD_FAILURE() << "the failure did not leave the command";
        } catch (...) {
            report = ReportFor(std::current_exception(), CommandSource::control);
        }
        EXPECT_EQ(report.text,
                  "A hardware I/O error was reported while accessing /v/2.avi.\n\n"
                      + NotPutBackText("/v/3.avi", operation) + "\n\n"
                      + NotPutBackText("/v/5.avi", operation));
        EXPECT_EQ(report.style, BoxStyle::kIconStop);
        EXPECT_TRUE(front.boxes.empty()) << "the front's guard reports it";
        EXPECT_EQ(front.progressClosed, 1) << "before the report";
    }
    EXPECT_EQ(NotPutBackText("/v/3.avi", BatchOperation::encrypt),
              "/v/3.avi could not be put back as it was: it holds its own content followed by a copy of its "
              "first 8 bytes, 8 bytes longer than before. Cutting off its last 8 bytes gives it back as it "
              "was.");
    EXPECT_EQ(
        NotPutBackText("/v/3.avi", BatchOperation::decrypt),
        "/v/3.avi could not be put back as it was: it holds what it held before it was locked, followed "
        "by a copy of its first 8 bytes, 8 bytes longer than that. Cutting off its last 8 bytes leaves it "
        "unlocked.");
}

// A failure to close a file, which comes once it is done: the files in hand
// after it are done all the same, and the report says how many; one of them
// left alone (a wrong key) brings no box after the failure.
TEST_F(MainDialogModelTest, FilesDoneAfterAFailureToCloseAreCountedInItsReport)
{
    for (const std::size_t doneAfter : {1u, 2u}) {
        SCOPED_TRACE(doneAfter);
        FakeFront front;
        front.chosen = {"/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi", "/v/5.avi"};
        MainDialogModel model(front.Port());
        model.m_fileBatch = [doneAfter](std::span<const std::string_view>, const BatchOptions&,
                                        BatchObserver& observer) {
            observer.ChunkStarting(0, 5);
            observer.Report(0, {BatchOutcome::done, nullptr});
            observer.Report(1,
                            {BatchOutcome::failed,
                             std::make_exception_ptr(
                                 CFileException(CFileException::hardIO, -1, "/v/2.avi"))});
            observer.Report(2, {BatchOutcome::done, nullptr});
            observer.Report(3, {BatchOutcome::invalidKey, nullptr});
            observer.Report(4, {doneAfter == 2 ? BatchOutcome::done : BatchOutcome::vanished, nullptr});
            return BatchEnd{5, false, true};
        };
        FailureReport report{};
        try {
            model.OnDecrypt();
            ADD_FAILURE() << "the failure did not leave the command";
        } catch (...) {
            report = ReportFor(std::current_exception(), CommandSource::control);
        }
        EXPECT_EQ(report.text,
                  "A hardware I/O error was reported while accessing /v/2.avi.\n\n"
                      + DoneAfterFailureText(doneAfter));
        EXPECT_TRUE(front.boxes.empty());
    }
    EXPECT_EQ(DoneAfterFailureText(1),
              "One of the files after it, which the program had in hand with it, was done all the same.");
    EXPECT_EQ(DoneAfterFailureText(2),
              "2 of the files after it, which the program had in hand with it, were done all the same.");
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
    BatchLog log;
    std::vector<std::string> linesDuringBatch;
    log.beforeReport = [&](std::size_t, const BatchResult&) {
        linesDuringBatch.push_back(m_front.handedLine);
    };
    m_model.m_fileBatch = WatchedBatch(log);
    m_model.OnEncrypt();
    EXPECT_EQ(m_front.choosers, 0);
    EXPECT_EQ(log.paths, handed);
    EXPECT_EQ(linesDuringBatch, std::vector<std::string>(3, "3 files: clip.mp4, gone.avi, film.mkv"));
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
