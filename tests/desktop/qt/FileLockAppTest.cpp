#include "desktop/qt/FileLockApp.h"

#include "support/MainDialogFixture.h"

#include "TestFiles.h"
#include "core/JournalFile.h"

#include <QLineEdit>
#include <QMessageBox>

namespace {

class FileLockAppTest : public ConfigFixture
{};

} // namespace

TEST_F(FileLockAppTest, InitInstanceRunsTheMainDialogUntilItCloses)
{
    QWidget* mainDuringRun = nullptr;
    QString title;
    QString key;
    ModalDriver close([&](QWidget* main) {
        mainDuringRun = AfxGetApp()->m_pMainWnd;
        title = main->windowTitle();
        key = static_cast<CFileLockDialog*>(main)->m_editKey->text();
        ModalDriver::CloseBox(main);
    });
    ASSERT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    EXPECT_FALSE(AfxGetApp()->InitInstance());
    EXPECT_TRUE(close.Fired());
    EXPECT_NE(mainDuringRun, nullptr);
    EXPECT_EQ(title, "Tarnwell");
    EXPECT_EQ(key, "brisonet");
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
}

// A batch cut short last time: the program puts its file right before the
// dialog takes a command, and says so in one box over the dialog.
TEST_F(FileLockAppTest, AtStartOneBoxListsTheFilesAnInterruptedBatchLeft)
{
    TempDir dir;
    const std::string plain = Pattern(40, 'w');
    const std::string path = dir / "clip.mp4";
    WriteFile(path, plain);
    const std::vector<JournalRecord> records = {DescribeForJournal(JournalOperation::lock, path).value()};
    WriteFile(path, plain + plain.substr(0, 8));
    {
        std::unique_ptr<JournalFile> journal = JournalFile::Create(JournalFolder().value());
        journal->Replace(EncodeJournal(records));
        journal->Release();
    }
    QStringList texts;
    ModalDriver drive(
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                EXPECT_EQ(box->parentWidget(), AfxGetApp()->m_pMainWnd);
                ModalDriver::CloseBox(modal);
                return;
            }
            ModalDriver::CloseBox(modal); // the main dialog, once the box is gone
        },
        2);
    EXPECT_FALSE(AfxGetApp()->InitInstance());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QString::fromStdString(path + ": an interrupted lock was undone")))
        << texts[0].toStdString();
    EXPECT_EQ(ReadFile(path), plain);
}

// Docks and task bars match the window to the desktop entry by this name.
TEST_F(FileLockAppTest, NamesItsDesktopEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("example.tarnwell.quorvel"));
}
