#include "desktop/qt/WinApp.h"

#include "desktop/qt/MessageBox.h"
#include "support/GuiFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class HelpTest : public MainWindowFixture
{};

} // namespace

// A dialog whose template has no section of the page opens it at its start.
TEST_F(HelpTest, AsksTheLauncherForTheHelpPageAndTheMainWindowsTopic)
{
    QStringList files;
    QStringList anchors;
    AfxGetApp()->m_helpLauncher = [&](const QString& file, const QString& anchor) {
        files << file;
        anchors << anchor;
        return true;
    };
    MessageBoxHook boxes;
    AfxGetApp()->OnHelp();
    EXPECT_EQ(files, QStringList{AfxGetApp()->m_pszHelpFilePath});
    EXPECT_EQ(anchors, QStringList{QString()});
    EXPECT_TRUE(boxes.Shown().empty());
}

// The desktop's handler, through F1 and a real box: on the offscreen
// platform nothing can open a file.
TEST_F(HelpTest, WithoutAHelpViewerSaysSoAndGoesOn)
{
    std::vector<ModalDriver::Seen> seen;
    bool stillOpen = false;
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver box(ModalDriver::RecordAndPress(seen, Qt::Key_Return));
        ModalDriver::SendKey(main, Qt::Key_F1);
        stillOpen = main->isVisible();
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_window->exec();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Failed to launch help.");
    EXPECT_EQ(seen[0].title, "gui_tests");
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(seen[0].parent, m_window.get());
    EXPECT_TRUE(stillOpen);
}

TEST_F(HelpTest, ALauncherThatFailsGetsTheSameBox)
{
    AfxGetApp()->m_helpLauncher = [](const QString&, const QString&) { return false; };
    MessageBoxHook boxes;
    AfxGetApp()->OnHelp();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Failed to launch help.");
    EXPECT_EQ(boxes.Shown()[0].style, MB_OK | MB_ICONEXCLAMATION);
}

TEST(HelpPageUrl, NamesAPageThatCanBeReadAtItsAnchor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("help page.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const QUrl url = HelpPageUrl(page, QStringLiteral("main-dialog"));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), page);
    EXPECT_EQ(url.fragment(), QStringLiteral("main-dialog"));
    EXPECT_FALSE(HelpPageUrl(page, QString()).hasFragment());

    EXPECT_TRUE(HelpPageUrl(dir.filePath(QStringLiteral("missing.html")), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(HelpPageUrl(dir.path(), QStringLiteral("x")).isEmpty()) << "a folder is no page";
    EXPECT_TRUE(HelpPageUrl(QString(), QString()).isEmpty());
    EXPECT_FALSE(OpenHelpPage(dir.filePath(QStringLiteral("missing.html")), QString()));
}
