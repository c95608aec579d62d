#include "desktop/qt/HelpWindow.h"
#include "desktop/qt/MessageBox.h"
#include "support/MainDialogFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

namespace {

class HelpTopicTest : public MainDialogFixture
{
protected:
    // Records what the help viewer was asked for, and succeeds.
    void RecordHelpRequests()
    {
        AfxGetApp()->m_helpLauncher = [this](const QString& file, const QString& anchor) {
            m_files << file;
            m_anchors << anchor;
            return true;
        };
    }

    void TearDown() override
    {
        if (CHelpWindow* window = AfxGetApp()->HelpWindow())
            window->close();
        MainDialogFixture::TearDown();
    }

    QStringList m_files;
    QStringList m_anchors;
};

} // namespace

TEST_F(HelpTopicTest, F1AsksForTheTopicOfTheDialogInUse)
{
    RecordHelpRequests();
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver::SendKey(main, Qt::Key_F1); // focus on Encrypt
        static_cast<CFileLockDialog*>(main)->m_editKey->setFocus();
        ModalDriver::SendKey(main, Qt::Key_F1);
        for (Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            ModalDriver::SendKey(main, Qt::Key_F1, held); // nothing

        ModalDriver aboutDriver([](QWidget* about) {
            ModalDriver::SendKey(about, Qt::Key_F1);
            ModalDriver::SendKey(about, Qt::Key_F1, Qt::ShiftModifier);
            ModalDriver::SendKey(about, Qt::Key_Escape);
        });
        ModalDriver::ClickButton(main, QStringLiteral("Help"));
        EXPECT_TRUE(aboutDriver.Fired());
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_dialog->exec();
    ASSERT_TRUE(mainDriver.Fired());
    EXPECT_EQ(m_anchors,
              (QStringList{QStringLiteral("main-dialog"), QStringLiteral("main-dialog"),
                           QStringLiteral("about-box")}));
    // The page beside the program's folder, in the build tree as installed.
    const QString page =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/quorvel/help/quorvel.html");
    ASSERT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
    for (const QString& file : m_files)
        EXPECT_EQ(file, page);
}

namespace {

// Stands for the desktop's handler of file URLs: records what it is asked
// to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// While it exists, file URLs go to a recorder instead of the desktop.
class RecordedDesktop
{
public:
    RecordedDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open"); }
    ~RecordedDesktop() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    RecordedDesktop(const RecordedDesktop&) = delete;
    RecordedDesktop& operator=(const RecordedDesktop&) = delete;

    UrlRecorder recorder;
};

// Where the help window shows its page: the URL, whether the heading of
// that section is in view and how far down the page it is.
struct HelpView {
    bool visible = false;
    QUrl source;
    QString title;
    bool headingInView = false;
    QString text;
    int scrolled = 0;
};

// The user goes to another window (a click on it): between the dialog and
// the help window, which F1 made the active one. True when it became active.
bool SwitchTo(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

HelpView LookAtTheHelpWindow()
{
    HelpView view;
    const CHelpWindow* window = AfxGetApp()->HelpWindow();
    if (!window)
        return view;
    QCoreApplication::processEvents();
    const QTextBrowser* browser = window->Browser();
    view.visible = window->isVisible();
    view.source = browser->source();
    view.title = window->windowTitle();
    view.text = browser->toPlainText();
    view.scrolled = browser->verticalScrollBar()->value();
    // The heading with the section's anchor, in the part of the page shown.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text().isEmpty())
            continue;
        QTextCursor inside(block);
        inside.movePosition(QTextCursor::NextCharacter);
        if (!inside.charFormat().anchorNames().contains(view.source.fragment()))
            continue;
        const QRect at = browser->cursorRect(inside);
        view.headingInView = browser->viewport()->rect().contains(at);
    }
    return view;
}

// The ids of a help page's elements.
QStringList IdsIn(const QString& page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    const QRegularExpression id(QStringLiteral("\\sid=\"([^\"]+)\""));
    for (const QRegularExpressionMatch& match : id.globalMatch(QString::fromUtf8(file.readAll())))
        ids << match.captured(1);
    return ids;
}

} // namespace

// The launcher the program has: the help window shows the page at the
// section of the dialog in use, and the page has that section. No browser is
// asked for anything.
TEST_F(HelpTopicTest, F1OpensTheHelpWindowAtTheDialogsSection)
{
    RecordedDesktop desktop;
    MessageBoxHook boxes;
    std::vector<HelpView> views;
    const CHelpWindow* windows[2] = {};
    bool mainStillModal = false;
    bool helpActive = false;
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver::SendKey(main, Qt::Key_F1);
        views.push_back(LookAtTheHelpWindow());
        windows[0] = AfxGetApp()->HelpWindow();
        EXPECT_TRUE(SwitchTo(main));
        ModalDriver aboutDriver([&](QWidget* about) {
            ModalDriver::SendKey(about, Qt::Key_F1);
            views.push_back(LookAtTheHelpWindow());
            windows[1] = AfxGetApp()->HelpWindow();
            EXPECT_TRUE(SwitchTo(about));
            ModalDriver::SendKey(about, Qt::Key_Escape);
        });
        ModalDriver::ClickButton(main, QStringLiteral("Help"));
        EXPECT_TRUE(aboutDriver.Fired());
        // Not modal: the window answers the user while the dialog waits.
        mainStillModal = QApplication::activeModalWidget() == main;
        helpActive = SwitchTo(AfxGetApp()->HelpWindow());
        QTest::keyClick(AfxGetApp()->HelpWindow()->windowHandle(), Qt::Key_Escape);
        views.push_back(LookAtTheHelpWindow());
        EXPECT_TRUE(SwitchTo(main));
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_dialog->exec();
    ASSERT_TRUE(mainDriver.Fired());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(desktop.recorder.opened.isEmpty());

    const QString page = AfxGetApp()->m_pszHelpFilePath;
    const QStringList ids = IdsIn(page);
    const QStringList anchors = {QStringLiteral("main-dialog"), QStringLiteral("about-box")};
    ASSERT_EQ(views.size(), 3u);
    for (qsizetype i = 0; i < 2; ++i) {
        SCOPED_TRACE(anchors[i].toStdString());
        EXPECT_TRUE(views[i].visible);
        EXPECT_EQ(views[i].source.toLocalFile(), page);
        EXPECT_EQ(views[i].source.fragment(), anchors[i]);
        EXPECT_TRUE(views[i].headingInView);
        EXPECT_TRUE(views[i].text.contains(QStringLiteral("\u201CTarnwell\u201D")))
            << "quotations keep their marks";
        EXPECT_GT(views[i].scrolled, 0) << "the section is further down the page";
        EXPECT_EQ(views[i].title, QStringLiteral("Quorvel help"));
        EXPECT_TRUE(ids.contains(anchors[i])) << "the page has no #" << anchors[i].toStdString();
    }
    EXPECT_GT(views[1].scrolled, views[0].scrolled);
    EXPECT_EQ(windows[0], windows[1]) << "one help window";
    EXPECT_TRUE(mainStillModal);
    EXPECT_TRUE(helpActive);
    EXPECT_FALSE(views[2].visible) << "Escape closes it";
}

// Ctrl+W closes it too, and the next F1 brings the same window back.
TEST_F(HelpTopicTest, CtrlWClosesTheHelpWindowAndF1BringsItBack)
{
    std::vector<bool> visible;
    const CHelpWindow* windows[2] = {};
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver::SendKey(main, Qt::Key_F1);
        windows[0] = AfxGetApp()->HelpWindow();
        visible.push_back(windows[0] && windows[0]->isVisible());
        EXPECT_TRUE(SwitchTo(AfxGetApp()->HelpWindow()));
        QTest::keyClick(AfxGetApp()->HelpWindow()->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        visible.push_back(windows[0] && windows[0]->isVisible());
        ModalDriver::SendKey(main, Qt::Key_F1);
        windows[1] = AfxGetApp()->HelpWindow();
        visible.push_back(windows[1] && windows[1]->isVisible());
        AfxGetApp()->HelpWindow()->close();
        EXPECT_TRUE(SwitchTo(main));
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_dialog->exec();
    ASSERT_TRUE(mainDriver.Fired());
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(windows[0], windows[1]);
}

TEST_F(HelpTopicTest, AMissingHelpPageSaysFailedToLaunchHelp)
{
    RecordedDesktop desktop;
    const QString page = AfxGetApp()->m_pszHelpFilePath;
    AfxGetApp()->m_pszHelpFilePath = page + QStringLiteral(".missing");
    MessageBoxHook boxes;
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver::SendKey(main, Qt::Key_F1);
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_dialog->exec();
    AfxGetApp()->m_pszHelpFilePath = page;
    EXPECT_TRUE(desktop.recorder.opened.isEmpty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("Failed to launch help."));
    EXPECT_EQ(boxes.Shown()[0].owner, m_dialog.get());
}

#include "HelpTopicTest.moc"
