#include "desktop/qt/MessageBox.h"
#include "support/MainDialogFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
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
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/quorvel/help/quorvel.html");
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

// The launcher the program has: the desktop is asked to open the page at the
// anchor of the dialog in use, and the page has that anchor.
TEST_F(HelpTopicTest, F1OpensTheHelpPageAtTheDialogsSection)
{
    RecordedDesktop desktop;
    MessageBoxHook boxes;
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver::SendKey(main, Qt::Key_F1);
        ModalDriver aboutDriver([](QWidget* about) {
            ModalDriver::SendKey(about, Qt::Key_F1);
            ModalDriver::SendKey(about, Qt::Key_Escape);
        });
        ModalDriver::ClickButton(main, QStringLiteral("Help"));
        EXPECT_TRUE(aboutDriver.Fired());
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_dialog->exec();
    ASSERT_TRUE(mainDriver.Fired());
    EXPECT_TRUE(boxes.Shown().empty());

    const QString page = AfxGetApp()->m_pszHelpFilePath;
    const QList<QUrl> opened = desktop.recorder.opened;
    ASSERT_EQ(opened.size(), 2);
    const QStringList ids = IdsIn(page);
    const QStringList anchors = {QStringLiteral("main-dialog"), QStringLiteral("about-box")};
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(opened[i].toLocalFile(), page);
        EXPECT_EQ(opened[i].fragment(), anchors[i]);
        EXPECT_TRUE(ids.contains(anchors[i])) << "the page has no #" << anchors[i].toStdString();
    }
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
