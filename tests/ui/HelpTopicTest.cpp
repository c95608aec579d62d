/*
 * Checks which help topic F1 asks for in the main dialog and in the About box. A recording
 * launcher takes the place of the help viewer and notes each file and topic. Drivers press the
 * keys while the dialogs run, the About box's driver nested in the main dialog's.
 */
#include "gui-support/MainDialogFixture.h"

#include <QLineEdit>

namespace {

class HelpTopicTest : public MainDialogFixture
{
protected:
    // Records what the help viewer was asked for, and succeeds.
    void RecordHelpRequests()
    {
        // The launcher captures this, so it must not outlive the test object; the fixture's
        // TearDown puts the saved one back.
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
    // Two plain presses in the main dialog, then one in the About box; those with a modifier add
    // nothing.
    EXPECT_EQ(m_topics, (std::vector<unsigned>{131174, 131174, 131172}));
    for (const QString& file : m_files)
        EXPECT_EQ(file, QCoreApplication::applicationFilePath() + ".HLP");
}
