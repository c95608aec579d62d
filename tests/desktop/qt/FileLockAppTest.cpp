#include "desktop/qt/FileLockApp.h"

#include "support/MainDialogFixture.h"

#include <QLineEdit>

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

// Docks and task bars match the window to the desktop entry by this name.
TEST_F(FileLockAppTest, NamesItsDesktopEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("example.tarnwell.quorvel"));
}
