// The commands behind Encrypt and Decrypt, on real files in a temporary
// folder: how this front wires the batch's rules (tested once, on the model:
// tests/desktop/MainDialogTest.cpp) to its chooser, its boxes and its
// progress window. A few tests go through the real chooser and the real
// boxes, answered the way a person would answer them; the others answer the
// chooser and the boxes through their seams (CFileLockDialog::m_chooseFiles,
// MessageBoxHook) and need no modal loop. The batch is the core's, watched
// (BatchSpy.h), or where a test needs a failure no file gives, or time
// taken per file, a stand-in going one file after another.
#include "desktop/qt/FileChooser.h"

#include "BatchSpy.h"
#include "FileHolders.h"
#include "core/FileException.h"
#include "core/FileLock.h"
#include "desktop/qt/BatchProgress.h"
#include "desktop/qt/FailureGuard.h"
#include "desktop/qt/MessageBox.h"
#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <string>
#include <vector>

namespace {

const QString kKey = QStringLiteral("Abcdefgh");

std::string Std(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// A plain file's content, different for every name.
QByteArray Plain(const QString& name)
{
    return "0123456789:" + name.toUtf8() + ":plain video data";
}

// What EncryptFile makes of plain under a key of 8 bytes.
QByteArray Locked(const QByteArray& plain, const QString& key)
{
    return key.toLatin1() + plain.mid(8) + plain.left(8);
}

// The names as a person types several of them into the chooser.
QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QLatin1Char(' '));
}

// Holds an exclusive lock on a file, as another program locking it would.
class OtherProgramLock
{
public:
    explicit OtherProgramLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OtherProgramLock() { Release(); }
    OtherProgramLock(const OtherProgramLock&) = delete;
    OtherProgramLock& operator=(const OtherProgramLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

class FrontBatchTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_dialog->m_editKey->setText(kKey);
        m_dialog->show();
    }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    QString MakeFile(const QString& name, const QByteArray& content)
    {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return PathOf(name);
    }
    QString MakePlain(const QString& name) { return MakeFile(name, Plain(name)); }

    QByteArray Contents(const QString& name) const
    {
        QFile file(PathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A real mouse click on one of the main dialog's buttons; returns when
    // the command has ended.
    void Click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(m_dialog->GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A click that comes through the window system, as a person's does: a
    // window that a modal window blocks never receives it.
    void ClickThroughWindowSystem(int id)
    {
        QWidget* button = m_dialog->GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(m_dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(m_dialog.get(), button->rect().center()));
    }

    // Locks a file with key through the core, as an earlier Encrypt did.
    void LockWith(const QString& name, const QString& key) { EncryptFile(Std(PathOf(name)), Std(key)); }

    // The chooser's seam: the user picks paths (the first time only; Cancel
    // after that). m_choosers counts how often a command asked.
    void ChooseOnce(const QStringList& paths)
    {
        m_dialog->m_chooseFiles = [this, paths](QWidget* owner) {
            EXPECT_EQ(owner, m_dialog.get());
            return ++m_choosers == 1 ? paths : QStringList();
        };
    }

    BatchProgressWindow* ProgressWindow() const { return m_dialog->findChild<BatchProgressWindow*>(); }

    // ---- The real chooser and boxes --------------------------------------

    // What the modal windows of a command showed, in the order they came.
    struct Seen {
        int choosers = 0;
        QStringList chosen;                   // the chooser's selectedFiles() when accepted
        std::vector<ModalDriver::Seen> boxes; // every other window
    };

    // Answers the chooser by pasting names into its name box, which has the
    // focus when it opens, and pressing Enter; closes every other window with
    // its OK button.
    ModalDriver::Action Answer(Seen& seen, const QStringList& names)
    {
        return [this, &seen, names](QWidget* modal) {
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                ++seen.choosers;
                chooser->setDirectory(m_dir.path());
                auto* edit = qobject_cast<QLineEdit*>(chooser->focusWidget());
                ASSERT_NE(edit, nullptr);
                // Pasted over whatever the name box holds, then Enter.
                edit->selectAll();
                edit->insert(Quoted(names));
                seen.chosen = chooser->selectedFiles();
                QTest::keyClick(edit, Qt::Key_Return);
                return;
            }
            seen.boxes.push_back(ModalDriver::Inspect(modal));
            ModalDriver::ClickButton(modal, QStringLiteral("OK"));
        };
    }

    // Every file under the configuration folder (XDG_CONFIG_HOME, fresh for
    // the test run), the user's own settings folder aside.
    static QStringList ConfigurationFiles()
    {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QStringList files;
        QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QTemporaryDir m_dir;
    int m_choosers = 0;
};

// ---------------------------------------------------------------------------
// The real chooser

TEST_F(FrontBatchTest, ChooserSettingsAndEveryWayToCancelTouchNothing)
{
    MakePlain(QStringLiteral("a.avi"));
    using Cancel = std::function<void(QWidget*)>;
    const std::vector<std::pair<const char*, Cancel>> ways = {
        {"Cancel button", [](QWidget* m) { ModalDriver::ClickButton(m, QStringLiteral("Cancel")); }},
        {"Escape", ModalDriver::PressKey(Qt::Key_Escape)},
        {"close box", ModalDriver::CloseBox},
    };
    for (const auto& [way, cancel] : ways) {
        SCOPED_TRACE(way);
        bool sawChooser = false;
        QString fileName;
        ModalDriver driver(
            [&](QWidget* modal) {
                if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                    sawChooser = true;
                    EXPECT_EQ(chooser->parentWidget(), m_dialog.get());
                    EXPECT_NE(chooser->windowModality(), Qt::NonModal);
                    // The desktop's chooser where there is one; the offscreen
                    // platform has none, and Qt's own comes.
                    EXPECT_FALSE(chooser->testOption(QFileDialog::DontUseNativeDialog));
                    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Open"));
                    EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptOpen);
                    EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFiles);
                    EXPECT_EQ(chooser->defaultSuffix(), QStringLiteral("Media"));
                    EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("Video Files (*)")});
                    // The entry as the user sees it: the label without its pattern.
                    auto* filters = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                    ASSERT_NE(filters, nullptr);
                    EXPECT_EQ(filters->count(), 1);
                    EXPECT_EQ(filters->currentText(), QStringLiteral("Video Files"));
                    // What the name box holds, as the chooser would deliver it.
                    fileName = QFileInfo(chooser->selectedFiles().value(0)).fileName();
                }
                cancel(modal);
            },
            5);
        Click(IDC_DECRYPT);
        EXPECT_TRUE(sawChooser);
        EXPECT_EQ(fileName, QStringLiteral("*.*"));
        EXPECT_EQ(driver.Count(), 1) << "a window came up after the chooser";
        EXPECT_EQ(Contents(QStringLiteral("a.avi")), Plain(QStringLiteral("a.avi")));
    }
    EXPECT_EQ(ConfigurationFiles(), QStringList()) << "the chooser saved its state";
}

// A name typed without an extension gets the default one; the chooser lets
// only an existing file through.
TEST_F(FrontBatchTest, TypedNameWithoutExtensionGetsTheDefaultSuffix)
{
    MakePlain(QStringLiteral("clip.Media"));
    Seen seen;
    BatchLog log;
    m_dialog->m_fileBatch = WatchedBatch(log);
    {
        ModalDriver driver(Answer(seen, {QStringLiteral("clip")}), 5);
        m_dialog->OnEncrypt();
    }
    EXPECT_EQ(log.paths, std::vector<std::string>{Std(PathOf(QStringLiteral("clip.Media")))});
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(ConfigurationFiles(), QStringList()) << "the chooser saved its state";
}

// The batch receives exactly what the real chooser returned, in its order,
// as the locale's bytes, and the key.
TEST_F(FrontBatchTest, TheBatchGetsTheChoosersFullPathsInOrder)
{
    const QStringList names = {QStringLiteral("b.mkv"), QStringLiteral("a.avi"), QStringLiteral("c d.mp4")};
    for (const QString& name : names)
        MakePlain(name);
    Seen seen;
    BatchLog log;
    m_dialog->m_fileBatch = WatchedBatch(log);
    ModalDriver driver(Answer(seen, names), 5);
    m_dialog->OnEncrypt();
    EXPECT_EQ(log.key, Std(kKey));
    EXPECT_EQ(log.operation, BatchOperation::encrypt);
    ASSERT_EQ(seen.chosen.size(), 3);
    std::vector<std::string> expected;
    for (const QString& path : seen.chosen)
        expected.push_back(Std(path));
    EXPECT_EQ(log.paths, expected);
    for (const QString& name : names)
        EXPECT_EQ(Contents(name), Locked(Plain(name), kKey)) << name.toStdString();
    QStringList chosenNames;
    for (const QString& path : seen.chosen)
        chosenNames << QFileInfo(path).fileName();
    EXPECT_EQ(chosenNames, names);
    EXPECT_EQ(driver.Count(), 1);
}

// ---------------------------------------------------------------------------
// Encrypt and Decrypt through the buttons, the real chooser and the real boxes

class BatchRoundTripTest : public FrontBatchTest, public testing::WithParamInterface<QStringList>
{};

TEST_P(BatchRoundTripTest, EncryptThenDecryptRestoresEveryChosenFile)
{
    const QStringList names = GetParam();
    for (const QString& name : names)
        MakePlain(name);

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        Seen seen;
        {
            ModalDriver driver(Answer(seen, names), 5);
            Click(encrypt ? IDC_ENCRYPT : IDC_DECRYPT);
        }
        EXPECT_EQ(seen.choosers, 1);
        EXPECT_TRUE(seen.boxes.empty());
        for (const QString& name : names)
            EXPECT_EQ(Contents(name), encrypt ? Locked(Plain(name), kKey) : Plain(name))
                << name.toStdString();
    }
    EXPECT_EQ(m_dialog->m_editKey->text(), kKey);
}

INSTANTIATE_TEST_SUITE_P(Selections, BatchRoundTripTest,
                         testing::Values(QStringList{QStringLiteral("one.avi")},
                                         QStringList{QStringLiteral("b.mkv"), QStringLiteral("a.avi"),
                                                     QStringLiteral("vidéo ä.mp4")}),
                         [](const testing::TestParamInfo<QStringList>& info) {
                             return info.param.size() == 1 ? std::string("OneFile")
                                                           : std::string("SeveralFiles");
                         });

TEST_F(FrontBatchTest, FileErrorAtTheSecondOfThreeEndsTheBatchWithOneBox)
{
    const QStringList names = {QStringLiteral("1.avi"), QStringLiteral("2.avi"), QStringLiteral("3.avi")};
    for (const QString& name : names)
        MakePlain(name);
    OtherProgramLock lock(PathOf(names[1]));
    ASSERT_TRUE(lock.Held());

    Seen seen;
    {
        ModalDriver driver(Answer(seen, names), 10);
        Click(IDC_ENCRYPT);
    }
    EXPECT_EQ(Contents(names[0]), Locked(Plain(names[0]), kKey));
    EXPECT_EQ(Contents(names[1]), Plain(names[1]));
    EXPECT_EQ(Contents(names[2]), Plain(names[2]));
    ASSERT_EQ(seen.chosen.size(), 3);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].text,
              QStringLiteral("A sharing violation occurred while accessing %1.").arg(seen.chosen[1]));
    EXPECT_EQ(seen.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(seen.boxes[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.boxes[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(seen.boxes[0].parent, m_dialog.get());

    // The dialog is still open and a new batch works.
    lock.Release();
    EXPECT_TRUE(m_dialog->isVisible());
    Seen again;
    {
        ModalDriver driver(Answer(again, {names[1], names[2]}), 10);
        Click(IDC_ENCRYPT);
    }
    EXPECT_TRUE(again.boxes.empty());
    EXPECT_EQ(Contents(names[1]), Locked(Plain(names[1]), kKey));
    EXPECT_EQ(Contents(names[2]), Locked(Plain(names[2]), kKey));
}

// ---------------------------------------------------------------------------
// The "Invalid key" box

// Above the main dialog, with the program's name and the exclamation icon,
// naming its file in full on a line of its own; one for each file left
// locked, and the batch goes on (the rule: MainDialogTest).
TEST_F(FrontBatchTest, AWrongKeyShowsTheInvalidKeyBoxAboveTheDialog)
{
    const QStringList names = {QStringLiteral("1.avi"), QStringLiteral("2.avi"), QStringLiteral("3.avi")};
    const QString fileKeys[] = {QStringLiteral("Qwertyui"), kKey, QStringLiteral("Zxcvbnm1")};
    QStringList paths;
    std::vector<QByteArray> locked;
    for (int i = 0; i < 3; ++i) {
        paths << MakePlain(names[i]);
        LockWith(names[i], fileKeys[i]);
        locked.push_back(Contents(names[i]));
    }

    ChooseOnce(paths);
    MessageBoxHook boxes;
    Click(IDC_DECRYPT);

    EXPECT_EQ(m_choosers, 1);
    QStringList texts;
    for (const MessageBoxRequest& box : boxes.Shown()) {
        texts << box.text;
        EXPECT_EQ(box.caption, QCoreApplication::applicationName());
        EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(box.owner, m_dialog.get());
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Invalid key\n") + paths[0],
                           QStringLiteral("Invalid key\n") + paths[2]}));
    EXPECT_EQ(Contents(names[0]), locked[0]);
    EXPECT_EQ(Contents(names[1]), Plain(names[1]));
    EXPECT_EQ(Contents(names[2]), locked[2]);
}

// ---------------------------------------------------------------------------
// Long batches

TEST_F(FrontBatchTest, LongBatchShowsProgressWhoseCancelStopsBetweenFiles)
{
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << MakePlain(QStringLiteral("f%1.avi").arg(i, 2, 10, QLatin1Char('0')));
    ChooseOnce(paths);

    int calls = 0;
    int callsAtCancel = -1;
    ModalDriver::Seen progress;
    QString label;
    bool progressCameInsideAFile = false;
    m_dialog->m_fileBatch = OneAfterAnother([&](const std::string&, std::string_view) {
        BatchProgressWindow* window = ProgressWindow();
        QThread::msleep(50);
        ++calls;
        if (!window) {
            progressCameInsideAFile = progressCameInsideAFile || ProgressWindow() != nullptr;
            return BatchOutcome::done;
        }
        if (callsAtCancel >= 0)
            return BatchOutcome::done;
        // The user acts while this file is being processed.
        progress = ModalDriver::Inspect(window);
        if (auto* text = window->findChild<QLabel*>())
            label = text->text();
        // The main dialog is blocked: a person's click on Encrypt starts nothing.
        ClickThroughWindowSystem(IDC_ENCRYPT);
        callsAtCancel = calls;
        ModalDriver::ClickButton(window, QStringLiteral("Cancel"));
        EXPECT_TRUE(window->isVisible()) << "the window stays until the file is done";
        return BatchOutcome::done;
    });
    m_dialog->OnEncrypt();

    EXPECT_EQ(m_choosers, 1) << "a second command started during the batch";
    EXPECT_EQ(progress.title, QCoreApplication::applicationName());
    EXPECT_EQ(progress.modality, Qt::WindowModal);
    EXPECT_EQ(progress.parent, m_dialog.get());
    EXPECT_FALSE(progressCameInsideAFile);
    // The files done before the one in hand, at most.
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("^(\\d+) of 40 files done$")).match(label);
    ASSERT_TRUE(count.hasMatch()) << label.toStdString();
    EXPECT_LT(count.captured(1).toInt(), callsAtCancel) << "a file counted before it was done";
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 40);
    EXPECT_EQ(calls, callsAtCancel) << "Cancel stops before the next file";
    EXPECT_EQ(ProgressWindow(), nullptr);

    // The same click, with nothing modal in the way, does start a command
    // (whose chooser the user cancels).
    ClickThroughWindowSystem(IDC_ENCRYPT);
    EXPECT_EQ(m_choosers, 2);
}

TEST_F(FrontBatchTest, LongBatchBoxesStandAboveProgressAndAFailureClosesItFirst)
{
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("f%1.avi").arg(i, 2, 10, QLatin1Char('0'));
        paths << MakePlain(name);
        LockWith(name, QStringLiteral("Qwertyui"));
    }
    const QByteArray lastLocked = Contents(QStringLiteral("f29.avi"));
    ChooseOnce(paths);

    struct Box {
        QString text;
        bool aboveMainDialog;
        bool aboveProgress;
        bool progressAlive;
    };
    std::vector<Box> boxes;
    MessageBoxHook hook([&](const MessageBoxRequest& box) {
        boxes.push_back({box.text, box.owner == m_dialog.get(),
                         qobject_cast<BatchProgressWindow*>(box.owner) != nullptr,
                         ProgressWindow() != nullptr});
    });
    m_dialog->m_fileBatch = OneAfterAnother([&](const std::string& path, std::string_view key) {
        QThread::msleep(50);
        if (path == Std(paths[25]))
            throw CFileException(CFileException::hardIO, EIO, path);
        return DecryptFile(path, key) == DecryptResult::invalidKey ? BatchOutcome::invalidKey
                                                                   : BatchOutcome::done;
    });
    RunCommand([&] { m_dialog->OnDecrypt(); });

    ASSERT_EQ(boxes.size(), 26u);
    int aboveProgress = 0;
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(boxes[i].text, QStringLiteral("Invalid key\n") + paths[static_cast<qsizetype>(i)]);
        aboveProgress += boxes[i].aboveProgress ? 1 : 0;
        EXPECT_EQ(boxes[i].aboveProgress, boxes[i].progressAlive) << "box " << i;
        EXPECT_NE(boxes[i].aboveProgress, boxes[i].aboveMainDialog) << "box " << i;
    }
    EXPECT_GT(aboveProgress, 0) << "the progress window never came up";
    EXPECT_EQ(boxes[25].text,
              QStringLiteral("A hardware I/O error was reported while accessing %1.").arg(paths[25]));
    EXPECT_TRUE(boxes[25].aboveMainDialog);
    EXPECT_FALSE(boxes[25].progressAlive);
    EXPECT_EQ(Contents(QStringLiteral("f29.avi")), lastLocked);
}
