/*
 * Checks how the program answers a request for help: which page and anchor go to the launcher,
 * what box appears when the launcher fails or the page is missing, and how the help window treats
 * links. Tests on HelpTest run over a main window, with m_helpLauncher replaced or the page path
 * changed on the application object. The last two call HelpPageUrl and OpenHelpPage directly on
 * pages written to a temporary folder. RecordedBrowser and ClickLink serve the link test, one
 * catching outgoing URLs and the other making the clicks.
 */
#include "desktop/qt/WinApp.h"

#include "desktop/qt/HelpWindow.h"

#include "desktop/qt/MessageBox.h"
#include "support/GuiFixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

namespace {

class HelpTest : public MainWindowFixture
{};

// Stands for the desktop's web browser: records the URLs it is asked to
// open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// While it exists, https URLs go to a recorder instead of the desktop.
class RecordedBrowser
{
public:
    // Qt finds the slot by its name at run time, so "open" must stay a slot of UrlRecorder and the
    // class needs Q_OBJECT. The registration is global for the scheme.
    RecordedBrowser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open"); }
    // Runs before the recorder member is destroyed, so Qt is never left with a handler that points
    // to a dead object.
    ~RecordedBrowser() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // A copy's destructor would remove the handler while the original still counts on it.
    RecordedBrowser(const RecordedBrowser&) = delete;
    RecordedBrowser& operator=(const RecordedBrowser&) = delete;

    UrlRecorder recorder;
};

// A mouse click on the first link whose text is text.
bool ClickLink(QTextBrowser* browser, const QString& text)
{
    // Goes through the text fragment by fragment, a fragment being a run of characters in one
    // format. The whole run must equal text, so a link with part of its words in bold would not be
    // found.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.text() != text || !piece.charFormat().isAnchor())
                continue;
            QTextCursor cursor(browser->document());
            // One character in, the cursor stands between the first two letters ("e|lsewhere"), so
            // the click falls inside the link and not on its edge. Nothing is scrolled here: the
            // link must already be in view. True means that the click was sent, not that the link
            // led anywhere.
            cursor.setPosition(piece.position() + 1);
            const QPoint at = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return true;
        }
    }
    return false;
}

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
    // Catches the failure box, so that an unexpected one is counted below instead of waiting for a
    // user.
    MessageBoxHook boxes;
    AfxGetApp()->OnHelp();
    // Comparing whole lists also proves that the launcher was asked exactly once.
    EXPECT_EQ(files, QStringList{AfxGetApp()->m_pszHelpFilePath});
    EXPECT_EQ(anchors, QStringList{QString()});
    EXPECT_TRUE(boxes.Shown().empty());
}

// The help window, through F1 and a real box: a page that cannot be found.
TEST_F(HelpTest, WithoutTheHelpPageSaysSoAndGoesOn)
{
    const QString page = AfxGetApp()->m_pszHelpFilePath;
    AfxGetApp()->m_pszHelpFilePath = page + QStringLiteral(".missing");
    std::vector<ModalDriver::Seen> seen;
    bool stillOpen = false;
    ModalDriver mainDriver([&](QWidget* main) {
        // Must exist before F1 is sent, because the box it has to answer opens while that key is
        // being handled.
        ModalDriver box(ModalDriver::RecordAndPress(seen, Qt::Key_Return));
        ModalDriver::SendKey(main, Qt::Key_F1);
        // Read before Escape, which closes the main window and would make the answer false in any
        // case.
        stillOpen = main->isVisible();
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_window->exec();
    // Put back before the first ASSERT, which would leave the test at once and let later tests see
    // the wrong path.
    AfxGetApp()->m_pszHelpFilePath = page;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Failed to launch help.");
    EXPECT_EQ(seen[0].title, "gui_tests");
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(seen[0].parent, m_window.get());
    EXPECT_TRUE(stillOpen);
    // The help window may not have been created yet, or may exist and be hidden; both count as not
    // shown.
    EXPECT_TRUE(!AfxGetApp()->HelpWindow() || !AfxGetApp()->HelpWindow()->isVisible());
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
    // Opening for writing creates the file, and an empty one is enough. The space in its name must
    // survive the way into the URL and back.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const QUrl url = HelpPageUrl(page, QStringLiteral("main-dialog"));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), page);
    EXPECT_EQ(url.fragment(), QStringLiteral("main-dialog"));
    // Without an anchor the URL has no fragment at all, not an empty one after a "#".
    EXPECT_FALSE(HelpPageUrl(page, QString()).hasFragment());

    // An empty URL is the answer for whatever cannot be read as a page: a missing file, a folder
    // or an empty path. OpenHelpPage turns the missing file into false.
    EXPECT_TRUE(HelpPageUrl(dir.filePath(QStringLiteral("missing.html")), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(HelpPageUrl(dir.path(), QStringLiteral("x")).isEmpty()) << "a folder is no page";
    EXPECT_TRUE(HelpPageUrl(QString(), QString()).isEmpty());
    EXPECT_FALSE(OpenHelpPage(dir.filePath(QStringLiteral("missing.html")), QString()));
}

// A link to another site goes to the desktop's browser and leaves the page
// where it is; a link within the page moves within the window.
TEST(HelpWindow, SendsLinksToOtherSitesToTheDesktopsBrowser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("help.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray html = "<html><head><title>A help page</title></head><body>"
                      "<p><a href=\"https://example.org/more\">elsewhere</a> <a href=\"#end\">below</a></p>";
    // The 200 paragraphs make the page taller than the window, so a jump to the heading has to
    // move the scroll bar. Both links stand in the first paragraph, in view from the start.
    for (int i = 0; i < 200; ++i)
        html += "<p>Line</p>";
    html += "<h2 id=\"end\">The end</h2></body></html>";
    file.write(html);
    file.close();

    RecordedBrowser desktop;
    ASSERT_TRUE(OpenHelpPage(page, QString()));
    CHelpWindow* window = AfxGetApp()->HelpWindow();
    ASSERT_NE(window, nullptr);
    QTextBrowser* browser = window->Browser();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("A help page"));
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(page));

    ASSERT_TRUE(ClickLink(browser, QStringLiteral("elsewhere")));
    EXPECT_EQ(desktop.recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/more"))});
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(page));
    // Still at the top, which the next click also relies on, as ClickLink does not scroll.
    EXPECT_EQ(browser->verticalScrollBar()->value(), 0);

    ASSERT_TRUE(ClickLink(browser, QStringLiteral("below")));
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("end"));
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);
    // Still the one URL from the first link: the jump within the page added none.
    EXPECT_EQ(desktop.recorder.opened.size(), 1);

    // Escape closes it, once the window system has made it the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

#include "HelpTest.moc"
