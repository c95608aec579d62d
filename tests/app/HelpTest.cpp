/*
 * Checks which help topic the desktop program asks for, what it says when help can't be launched,
 * and that InitInstance() runs the main dialog to its end. Since exec() blocks, each test first
 * sets up a ModalDriver, whose callback acts from inside the dialog's loop. What the callback
 * recorded is checked once the loop has ended.
 */
#include "app/FileLockApp.h"

#include "res/resource.h"
#include "ui/FileLockDialog.h"
#include "ui/GuiFixture.h"

#include <QLineEdit>

namespace {

class HelpTest : public MainDialogFixture
{
protected:
    // Records what the help viewer was asked for, and succeeds.
    void RecordHelpRequests()
    {
        // The launcher writes into this fixture's lists through this, so it must not be called
        // once the fixture is gone.
        AfxGetApp()->m_helpLauncher = [this](const QString& file, unsigned topic) {
            m_files << file;
            m_topics.push_back(topic);
            return true;
        };
    }

    QStringList m_files;
    std::vector<unsigned> m_topics;
};

} // namespace

TEST_F(HelpTest, F1AsksForTheTopicOfTheDialogInUse)
{
    RecordHelpRequests();
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver::SendKey(main, Qt::Key_F1); // focus on Encrypt
        static_cast<CFileLockDialog*>(main)->m_editKey->setFocus();
        ModalDriver::SendKey(main, Qt::Key_F1);
        for (Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            ModalDriver::SendKey(main, Qt::Key_F1, held); // nothing

        // Set up before the click, because the box that Help opens has come and gone by the time
        // ClickButton() returns.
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
    // Each topic is 0x20000 plus the dialog's resource number: 131072 + 102 (IDD_MAIN) twice, with
    // focus on a button and in the key field, then 131072 + 100 (IDD_ABOUT). A request from F1
    // with a modifier would make the list longer.
    EXPECT_EQ(m_topics, (std::vector<unsigned>{131174, 131174, 131172}));
    for (const QString& file : m_files)
        EXPECT_EQ(file, QCoreApplication::applicationFilePath() + ".HLP");
}

TEST_F(HelpTest, WithoutAHelpViewerSaysSoAndGoesOn)
{
    // The desktop's handler: on the offscreen platform nothing can open a file.
    std::vector<ModalDriver::Seen> seen;
    bool stillOpen = false;
    ModalDriver mainDriver([&](QWidget* main) {
        ModalDriver box(ModalDriver::RecordAndPress(seen, Qt::Key_Return));
        ModalDriver::SendKey(main, Qt::Key_F1);
        // Read between the box and the Escape, as after exec() the dialog is closed in any case.
        stillOpen = main->isVisible();
        ModalDriver::SendKey(main, Qt::Key_Escape);
    });
    m_dialog->exec();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Failed to launch help.");
    EXPECT_EQ(seen[0].title, "gui_tests");
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(seen[0].parent, m_dialog.get());
    EXPECT_TRUE(stillOpen);
}

TEST_F(HelpTest, ALauncherThatFailsGetsTheSameBox)
{
    AfxGetApp()->m_helpLauncher = [](const QString&, unsigned) { return false; };
    std::vector<ModalDriver::Seen> seen;
    ModalDriver box(ModalDriver::RecordAndPress(seen));
    m_dialog->show();
    AfxGetApp()->OnHelp();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Failed to launch help.");
    m_dialog->hide();
}

TEST_F(HelpTest, InitInstanceRunsTheMainDialogUntilItCloses)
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
    // The fixture's dialog goes first, so that the window seen during the run can only come from
    // InitInstance().
    m_dialog.reset();
    AfxGetApp()->m_pMainWnd = nullptr;
    // False is the expected result of a normal run here, not a sign of failure.
    EXPECT_FALSE(AfxGetApp()->InitInstance());
    EXPECT_TRUE(close.Fired());
    EXPECT_NE(mainDuringRun, nullptr);
    EXPECT_EQ(title, "Tarnwell");
    EXPECT_EQ(key, "brisonet");
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
}
