// Files handed to the program, on its command line or dropped onto the main
// dialog: the line under the key group names them, and the next Encrypt or
// Decrypt acts on them without the chooser. Real widgets and real files.
#include "desktop/qt/FileLockApp.h"

#include "TestFiles.h"
#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Puts the name into the content, so a file that received another one's data would be noticed.
// "a.mp4" gives "0123456789:a.mp4:plain video data".
std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

const char* const kKey = "brisonet"; // the built-in DefaultKey

// Gives each test its own folder of files and chooser count. The helpers take the dialog as a
// parameter because the test of the command line works on the one the application makes, not on
// m_dialog.
class HandedFilesTest : public MainDialogFixture
{
protected:
    // Returns the paths in the order of the names, which is also the order the tests expect in the
    // line and the tooltip.
    std::vector<std::string> MakeFiles(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(m_dir / name);
            WriteFile(paths.back(), Plain(name));
        }
        return paths;
    }

    // Null if the control is missing or is not a label; the tests use it unchecked.
    static QLabel* Line(CFileLockDialog* dialog)
    {
        return qobject_cast<QLabel*>(dialog->GetDlgItem(IDC_HANDED_FILES));
    }

    // Builds the expected tooltip, one path per line. The conversion escapes characters that would
    // act as markup and keeps long paths from wrapping.
    static QString Tooltip(const std::vector<std::string>& paths)
    {
        QStringList lines;
        for (const std::string& path : paths)
            lines << QString::fromStdString(path);
        return Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNoWrap);
    }

    // Sends the enter event and then the drop, as a real drag does. Both are handled before
    // sendEvent returns, so the local data outlives its use.
    static void Drop(QWidget* target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // The chooser, answered with Cancel: counts how often a command asked.
    void CountChoosers(CFileLockDialog* dialog)
    {
        dialog->m_chooseFiles = [this](QWidget*) {
            ++m_choosers;
            return QStringList();
        };
    }

    TempDir m_dir;
    int m_choosers = 0;
};

} // namespace

// As `Quorvel a b c`: the application object hands the command line's files
// to the main dialog it runs.
TEST_F(HandedFilesTest, StartedWithThreeFilesEncryptLocksThemWithoutTheChooser)
{
    const std::vector<std::string> files = MakeFiles({"clip.mp4", "film.mkv", "show.avi"});
    auto* app = static_cast<CFileLockApp*>(AfxGetApp());
    // Must be set before InitInstance, which makes the dialog and runs it to its end.
    app->m_filesToOpen = files;

    // Filled while the dialog is open and checked afterwards, since the application's dialog can't
    // be asked any more once InitInstance has returned.
    QString lineText;
    QString tooltip;
    bool lineShown = false;
    QString lineAfter;
    QString tooltipAfter;
    bool lineShownAtNext = true;
    std::vector<std::string> afterBatch;
    ModalDriver run([&](QWidget* main) {
        auto* dialog = static_cast<CFileLockDialog*>(main);
        CountChoosers(dialog);
        lineShown = Line(dialog)->isVisible();
        lineText = Line(dialog)->text();
        tooltip = Line(dialog)->toolTip();

        // The whole batch runs inside this click, so the files can be read on the next line.
        ModalDriver::ClickButton(dialog, QStringLiteral("Encrypt"));
        for (const std::string& file : files)
            afterBatch.push_back(ReadFile(file));
        // A hidden line is stored as empty text, so the one comparison below covers both its
        // visibility and its wording.
        lineAfter = Line(dialog)->isVisible() ? Line(dialog)->text() : QString();
        tooltipAfter = Line(dialog)->toolTip();

        // The next command asks the chooser again.
        ModalDriver::ClickButton(dialog, QStringLiteral("Decrypt"));
        // The chooser was cancelled, yet the old result must be gone: starting a command is enough
        // to clear it.
        lineShownAtNext = Line(dialog)->isVisible();
        ModalDriver::CloseBox(dialog);
    });
    EXPECT_FALSE(app->InitInstance());
    // The application object is shared with the other tests, which would otherwise start with
    // these files. It is cleared before the ASSERT, as a failure there would skip the rest.
    app->m_filesToOpen.clear();
    ASSERT_TRUE(run.Fired());

    EXPECT_TRUE(lineShown);
    EXPECT_EQ(lineText, "3 files: clip.mp4, film.mkv, show.avi");
    EXPECT_EQ(tooltip, Tooltip(files));
    EXPECT_EQ(afterBatch,
              (std::vector<std::string>{Locked(Plain("clip.mp4"), kKey), Locked(Plain("film.mkv"), kKey),
                                        Locked(Plain("show.avi"), kKey)}));
    EXPECT_EQ(lineAfter, "3 files locked.") << "the line says what its batch did";
    EXPECT_EQ(tooltipAfter, "");
    EXPECT_FALSE(lineShownAtNext) << "until the next command";
    EXPECT_EQ(m_choosers, 1) << "only the command after the batch asked for files";
}

TEST_F(HandedFilesTest, WithoutFilesTheLineIsHiddenAndTheDialogKeepsItsSize)
{
    // Taken while the line is hidden. Showing it must not make the dialog grow.
    const QSize size = m_dialog->size();
    m_dialog->show();
    EXPECT_FALSE(Line(m_dialog.get())->isVisible());
    EXPECT_EQ(m_dialog->size(), size);

    m_dialog->HandFiles(MakeFiles({"clip.mp4"}));
    EXPECT_TRUE(Line(m_dialog.get())->isVisible());
    EXPECT_EQ(Line(m_dialog.get())->text(), "1 file: clip.mp4");
    EXPECT_EQ(m_dialog->size(), size);
    m_dialog->hide();
}

// Files dropped onto the dialog, also onto its key field, are the next batch
// as files on the command line are.
TEST_F(HandedFilesTest, DroppedFilesAreTheNextBatch)
{
    const std::vector<std::string> files = MakeFiles({"a.mp4", "b.mkv", "c.avi"});
    QList<QUrl> urls;
    for (const std::string& file : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(file));
    CountChoosers(m_dialog.get());
    m_dialog->show();

    // The casts give the list one element type. Each round locks and then unlocks the files, so
    // the second target starts with plain ones again.
    for (QWidget* target :
         {static_cast<QWidget*>(m_dialog.get()), static_cast<QWidget*>(m_dialog->m_editKey)}) {
        SCOPED_TRACE(target->metaObject()->className());
        Drop(target, urls);
        EXPECT_TRUE(Line(m_dialog.get())->isVisible());
        EXPECT_EQ(Line(m_dialog.get())->text(), "3 files: a.mp4, b.mkv, c.avi");
        // A line edit accepts dropped text by itself, and Qt also offers file URLs as text, so the
        // key would change if the field handled the drop.
        EXPECT_EQ(m_dialog->m_editKey->text(), kKey) << "no path is typed into the key field";
        qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_ENCRYPT))->click();
        EXPECT_EQ(Line(m_dialog.get())->text(), "3 files locked.");
        EXPECT_EQ(ReadFile(files[1]), Locked(Plain("b.mkv"), kKey));
        // The Encrypt above used up the first drop, so Decrypt needs the files handed over again.
        Drop(target, urls);
        EXPECT_EQ(Line(m_dialog.get())->text(), "3 files: a.mp4, b.mkv, c.avi");
        qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_DECRYPT))->click();
        EXPECT_EQ(ReadFile(files[1]), Plain("b.mkv"));
        EXPECT_EQ(Line(m_dialog.get())->text(), "3 files unlocked.");
    }
    // Four batches have run by now, and none of them asked for files.
    EXPECT_EQ(m_choosers, 0);

    // Then the buttons ask the chooser again; a drag without local files is
    // not taken.
    qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_ENCRYPT))->click();
    EXPECT_EQ(m_choosers, 1);
    QMimeData web;
    // A web address ends in a video's name but is no local file, so the name alone must not be
    // enough.
    web.setUrls({QUrl(QStringLiteral("https://tarnwell.example/clip.mp4"))});
    QDragEnterEvent enter(m_dialog->rect().center(), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_dialog.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    m_dialog->hide();
}

TEST_F(HandedFilesTest, ALongLineIsCutAndTheTooltipHasEveryPath)
{
    // None of these needs to be a real video, as the test only looks at how the paths are
    // displayed. The first name has 124 characters, too many for the line.
    const std::vector<std::string> files = {m_dir / (std::string(120, 'w') + ".mp4"), m_dir / "Videos/",
                                            "/dev/null"};
    m_dialog->HandFiles(files);
    QLabel* line = Line(m_dialog.get());
    EXPECT_TRUE(line->text().startsWith("3 files: www"));
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << line->text().toStdString();
    // Measured in the label's own font, so the shortened text must really fit, ellipsis included.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    EXPECT_EQ(line->toolTip(), Tooltip(files));

    // A name that looks like markup shows as it is.
    m_dialog->HandFiles({"/v/<b>&amp;.mp4"});
    EXPECT_EQ(line->text(), "1 file: <b>&amp;.mp4");
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    // The tooltip is rich text, so the name has to be escaped there: "<b>" becomes "&lt;b&gt;",
    // and the "&" of "&amp;" is escaped once more to "&amp;amp;". The line is plain text and shows
    // the name untouched.
    EXPECT_TRUE(line->toolTip().contains("&lt;b&gt;&amp;amp;.mp4")) << line->toolTip().toStdString();
}

// Every argument is a path, none an option of Qt's; a relative one is made
// absolute against the current folder when the program starts.
TEST(FilesFromArguments, EveryArgumentIsAFileMadeAbsolute)
{
    TempDir dir;
    // The current folder belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    std::string program = "Quorvel";
    std::string relative = "clip.mp4";
    std::string dotted = "../x/film.mkv";
    std::string absolute = "/srv/video/show.avi";
    std::string style = "-style";
    std::string fusion = "fusion";
    // argv needs writable characters, which literals are not. The pointers stay valid as long as
    // the strings above are left unchanged.
    char* argv[] = {program.data(),  relative.data(), dotted.data(),
                    absolute.data(), style.data(),    fusion.data()};
    const std::vector<std::string> files = FilesFromArguments(6, argv);
    // Read back from the system instead of taken from dir, as the two can differ when the
    // temporary folder is reached through a symbolic link.
    const std::string here = std::filesystem::current_path().string();
    // Put back before the checks and before dir goes out of scope.
    std::filesystem::current_path(saved);

    // "../x" stays in the path: it is made absolute but not simplified. "-style" and its value
    // come out as two ordinary files.
    EXPECT_EQ(files,
              (std::vector<std::string>{here + "/clip.mp4", here + "/../x/film.mkv", "/srv/video/show.avi",
                                        here + "/-style", here + "/fusion"}));
    // A count of one leaves just the program's name, which is no file.
    EXPECT_TRUE(FilesFromArguments(1, argv).empty());
}

// A folder dropped onto the dialog: the line counts its videos from the
// event loop, and Encrypt and Decrypt act on exactly them, each once, also
// when the folder comes twice or with a file of its own.
TEST_F(HandedFilesTest, ADroppedFolderIsItsVideosCountedWithoutHoldingTheDialog)
{
    // Makes count videos in a subfolder, and beside it a text file and a link, neither of which
    // may be counted. The count must be at least one, since the link points to the first video.
    // The upper-case ending checks that case doesn't matter.
    const auto makeFolder = [&](const std::string& name, int count) {
        const std::string folder = m_dir / name;
        std::filesystem::create_directories(folder + "/sub");
        std::vector<std::string> videos;
        for (int i = 0; i < count; ++i) {
            videos.push_back(folder + "/sub/" + std::to_string(i) + ".MP4");
            WriteFile(videos.back(), Plain(std::to_string(i)));
        }
        WriteFile(folder + "/notes.txt", Plain("notes"));
        // Following the link would reach the first video a second time and give 5,001 instead of
        // 5,000.
        std::filesystem::create_symlink(videos[0], folder + "/link.mp4");
        return videos;
    };
    // Many enough for the count to take more than one step.
    const std::vector<std::string> many = makeFolder("Videos", 5000);
    const std::vector<std::string> few = makeFolder("Few", 20);
    CountChoosers(m_dialog.get());
    m_dialog->show();

    const auto url = [&](const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    };
    // Runs the event loop until the line stops saying "counting". After 10000 passes of up to 5
    // milliseconds each it gives up and returns the unfinished text, so the comparison fails
    // instead of the test hanging.
    const auto counted = [&] {
        for (int i = 0; i < 10000 && Line(m_dialog.get())->text().contains("counting"); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return Line(m_dialog.get())->text();
    };
    struct Round {
        QList<QUrl> urls;
        // A reference to one of the lists above, which outlive the rounds.
        const std::vector<std::string>& videos;
        QString line;
    };
    // The many only counted: each file takes its waits for the disk.
    Drop(m_dialog.get(), {url(m_dir / "Videos")});
    // No events have been processed since the drop, so the line must still show an unfinished
    // count.
    EXPECT_TRUE(Line(m_dialog.get())->text().startsWith("1 folder: Videos (counting: "))
        << Line(m_dialog.get())->text().toStdString();
    EXPECT_EQ(counted(), "1 folder: Videos (5,000 videos)");
    const Round rounds[] = {
        {{url(m_dir / "Few")}, few, "1 folder: Few (20 videos)"},
        {{url(m_dir / "Few"), url(m_dir / "Few")}, few, "2 folders: Few, Few (20 videos)"},
        {{url(few[7]), url(m_dir / "Few")}, few, "1 folder and 1 file: 7.MP4, Few (20 videos)"},
    };
    // Each round locks and unlocks the same 20 videos, so it must leave them plain for the next.
    // In the last one 7.MP4 comes both by itself and in its folder, and the total stays 20.
    for (const Round& round : rounds) {
        Drop(m_dialog.get(), round.urls);
        EXPECT_TRUE(Line(m_dialog.get())->isVisible());
        EXPECT_EQ(counted(), round.line);
        qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_ENCRYPT))->click();
        EXPECT_EQ(Line(m_dialog.get())->text(), "20 files locked.") << "each video once";
        // The index gives the expected content, because makeFolder wrote each video's number into
        // it.
        for (std::size_t i = 0; i < round.videos.size(); ++i)
            EXPECT_EQ(ReadFile(round.videos[i]), Locked(Plain(std::to_string(i)), kKey)) << round.videos[i];
        Drop(m_dialog.get(), round.urls);
        // Called only to let the count finish before Decrypt; the text was checked above.
        counted();
        qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_DECRYPT))->click();
        for (std::size_t i = 0; i < round.videos.size(); ++i)
            if (ReadFile(round.videos[i]) != Plain(std::to_string(i))) {
                // Stops at the first wrong file, as one report is enough to show that the batch
                // went wrong.
                ADD_FAILURE() << round.videos[i] << " not as it was";
                break;
            }
        // The text file lies in the dropped folder but is no video, so neither command may touch
        // it.
        EXPECT_EQ(ReadFile(m_dir / "Few/notes.txt"), Plain("notes"));
    }
    EXPECT_EQ(m_choosers, 0);
    m_dialog->hide();
}
