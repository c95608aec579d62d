/*
 * Checks the program's message boxes at three levels: the rule that adds an icon to a style, the
 * box AfxMessageBox() shows for a style, and the box RunCommand() shows for an exception that
 * leaves a command. Most box tests run inside the main dialog's modal loop through
 * InsideMainDialog(). There a second ModalDriver, set up before the call that opens the box,
 * records the box and closes it, as that call returns only afterwards. The recorded Seen is then
 * compared with the expected look.
 */
#include "app/MessageBox.h"

#include "app/FailureGuard.h"
#include "core/FileException.h"
#include "res/resource.h"
#include "ui/FileLockDialog.h"
#include "ui/GuiFixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <new>
#include <stdexcept>

TEST(IconRule, AddsTheExclamationOnlyWhereTheRuleSays)
{
    // The exclamation is added when the style names no icon and its buttons are OK, OK/Cancel,
    // Yes/No or Yes/No/Cancel. Abort/Retry/Ignore and Retry/Cancel stay bare. MB_YESNO gains it,
    // but MB_YESNO | 0x20 comes back unchanged. MB_SYSTEMMODAL neither blocks the icon nor gets
    // lost.
    const struct {
        unsigned style, result;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
        {MB_YESNO | 0x20, MB_YESNO | 0x20},
        {MB_OK | MB_SYSTEMMODAL, MB_OK | MB_SYSTEMMODAL | MB_ICONEXCLAMATION},
        {MB_ICONEXCLAMATION | MB_SYSTEMMODAL, MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyIconRule(c.style), c.result) << std::hex << c.style;
}

namespace {

// The boxes are shown over the main dialog, which is running modally as in
// the program; each test acts from inside its loop.
class BoxTest : public MainDialogFixture
{
protected:
    // Runs the main dialog, calls body from inside its loop, then closes it.
    void InsideMainDialog(const std::function<void()>& body)
    {
        // Without this flag a test whose body was not reached would pass, since its checks are all
        // inside the body.
        bool ran = false;
        ModalDriver driver([&](QWidget* main) {
            ASSERT_EQ(main, m_dialog.get());
            // An ASSERT that fails in body leaves just that lambda, so the Escape below is still
            // sent and exec() still returns.
            body();
            ran = true;
            EXPECT_TRUE(main->isVisible()) << "the dialog stays open";
            ModalDriver::SendKey(main, Qt::Key_Escape);
        });
        m_dialog->exec();
        EXPECT_TRUE(ran);
    }

};

} // namespace

TEST_F(BoxTest, FollowsTheConventionAndReturnsTheButton)
{
    // Each row pairs a style and a way to close the box with the icon, buttons and result
    // expected. A box with OK alone gives IDOK even on Escape, as there is no other button to
    // report. The icons follow ApplyIconRule(): plain MB_OK shows a warning, MB_RETRYCANCEL none.
    const struct {
        const char* name;
        unsigned style;
        ModalDriver::Action close;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int result;
    } cases[] = {
        {"plain OK, Enter", MB_OK, ModalDriver::PressKey(Qt::Key_Return), QMessageBox::Warning,
         QMessageBox::Ok, IDOK},
        {"plain OK, Escape", MB_OK, ModalDriver::PressKey(Qt::Key_Escape), QMessageBox::Warning,
         QMessageBox::Ok, IDOK},
        {"stop", MB_ICONSTOP, ModalDriver::CloseBox, QMessageBox::Critical, QMessageBox::Ok, IDOK},
        {"OK/Cancel", MB_OKCANCEL, [](QWidget* b) { ModalDriver::ClickButton(b, "Cancel"); },
         QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, IDCANCEL},
        {"Yes/No", MB_YESNO, [](QWidget* b) { ModalDriver::ClickButton(b, "No"); }, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No, IDNO},
        {"Yes/No/Cancel", MB_YESNOCANCEL, [](QWidget* b) { ModalDriver::ClickButton(b, "Yes"); },
         QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, IDYES},
        {"Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, [](QWidget* b) { ModalDriver::ClickButton(b, "Retry"); },
         QMessageBox::NoIcon, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, IDRETRY},
        {"Retry/Cancel", MB_RETRYCANCEL, [](QWidget* b) { ModalDriver::ClickButton(b, "Retry"); },
         QMessageBox::NoIcon, QMessageBox::Retry | QMessageBox::Cancel, IDRETRY},
    };
    InsideMainDialog([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ModalDriver::Seen seen;
            ModalDriver driver([&](QWidget* box) {
                // The box is inspected before it is closed, into a variable outside the callback,
                // because it can't be relied on once AfxMessageBox() has returned.
                seen = ModalDriver::Inspect(box);
                c.close(box);
            });
            // The tags in the text are expected back letter for letter in seen.text.
            EXPECT_EQ(AfxMessageBox(QStringLiteral("Some <b>text</b>"), c.style), c.result);
            // If no box had come up, seen would still hold its defaults and the checks below would
            // mislead.
            ASSERT_TRUE(driver.Fired());
            EXPECT_TRUE(seen.isMessageBox);
            EXPECT_EQ(seen.title, "gui_tests");
            EXPECT_EQ(seen.text, "Some <b>text</b>");
            EXPECT_EQ(seen.icon, c.icon);
            EXPECT_EQ(seen.buttons, c.buttons);
            EXPECT_EQ(seen.parent, m_dialog.get());
            // An ordinary box blocks its owner's window and is not kept on top; the MB_SYSTEMMODAL
            // test below expects the opposite of both.
            EXPECT_EQ(seen.modality, Qt::WindowModal);
            EXPECT_FALSE(seen.flags & Qt::WindowStaysOnTopHint);
        }
    });
}

TEST_F(BoxTest, SystemModalBoxStaysAboveEveryWindow)
{
    InsideMainDialog([&] {
        std::vector<ModalDriver::Seen> seen;
        ModalDriver driver(ModalDriver::RecordAndPress(seen, Qt::Key_Return));
        EXPECT_EQ(AfxMessageBox(QStringLiteral("Out of memory."), MB_ICONEXCLAMATION | MB_SYSTEMMODAL), IDOK);
        // Stops the test before seen[0] is read, which would be undefined on an empty vector.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].modality, Qt::ApplicationModal);
        EXPECT_TRUE(seen[0].flags & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    });
}

TEST_F(BoxTest, OwnerIsTheMainWindowWhenNothingIsModal)
{
    // With show() instead of exec() no modal loop is running, so the owner has to be found without
    // an active modal dialog.
    m_dialog->show();
    std::vector<ModalDriver::Seen> seen;
    ModalDriver driver(ModalDriver::RecordAndPress(seen));
    AfxMessageBox(QStringLiteral("Invalid key"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].parent, m_dialog.get());
    m_dialog->hide();
}

// ---- The failure guard ------------------------------------------------------

TEST_F(BoxTest, ReportsWhatLeavesACommandAndTheDialogStaysUsable)
{
    // A file error gets the text for its cause, with "an unnamed file" in place of an empty name,
    // and keeps it when it comes from a menu. The source decides the text for the runtime_error:
    // "Internal application error." from a control, "Command failed." from a menu. Its own text,
    // "details", is not shown. Out of memory is the one row with a warning icon and a system modal
    // box.
    const struct {
        const char* name;
        std::function<void()> fail;
        CommandSource source;
        const char* text;
        QMessageBox::Icon icon;
        bool systemModal;
    } cases[] = {
        {"file error", [] { throw CFileException(CFileException::accessDenied, EACCES, "/v/film.mkv"); },
         CommandSource::Control, "Access to /v/film.mkv was denied.", QMessageBox::Critical, false},
        {"unnamed file error", [] { throw CFileException(CFileException::diskFull, -1, ""); },
         CommandSource::Control, "Disk full while accessing an unnamed file.", QMessageBox::Critical, false},
        {"file error from a menu", [] { throw CFileException(CFileException::badSeek, -1, ""); },
         CommandSource::Menu, "Seek failed on an unnamed file", QMessageBox::Critical, false},
        {"out of memory", [] { throw std::bad_alloc(); }, CommandSource::Control, "Out of memory.",
         QMessageBox::Warning, true},
        {"other, control", [] { throw std::runtime_error("details"); }, CommandSource::Control,
         "Internal application error.", QMessageBox::Critical, false},
        {"other, menu", [] { throw std::runtime_error("details"); }, CommandSource::Menu, "Command failed.",
         QMessageBox::Critical, false},
        {"not an exception class", [] { throw 42; }, CommandSource::Control, "Internal application error.",
         QMessageBox::Critical, false},
    };
    InsideMainDialog([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<ModalDriver::Seen> seen;
            ModalDriver driver(ModalDriver::RecordAndPress(seen, Qt::Key_Return));
            // The box is shown and closed within this call, so seen is filled when it returns.
            EXPECT_NO_THROW(RunCommand(c.fail, c.source));
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].title, "gui_tests");
            EXPECT_EQ(seen[0].text, c.text);
            EXPECT_EQ(seen[0].icon, c.icon);
            EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
            EXPECT_EQ(seen[0].modality, c.systemModal ? Qt::ApplicationModal : Qt::WindowModal);
            EXPECT_EQ(bool(seen[0].flags & Qt::WindowStaysOnTopHint), c.systemModal);
        }
        // Still usable: the key rule still answers.
        m_dialog->m_editKey->setText(QStringLiteral("1234567"));
        // Seven characters leave Encrypt disabled and eight enable it, at once after setText() and
        // without a turn of the event loop.
        EXPECT_FALSE(m_dialog->GetDlgItem(IDC_ENCRYPT)->isEnabled());
        m_dialog->m_editKey->setText(QStringLiteral("12345678"));
        EXPECT_TRUE(m_dialog->GetDlgItem(IDC_ENCRYPT)->isEnabled());
    });
}

TEST_F(BoxTest, AFailureInAClickedHandlerStaysOutOfTheEventLoop)
{
    InsideMainDialog([&] {
        // A button of the dialog whose handler fails, wired as the dialog wires its own.
        auto* failing = new QPushButton(QStringLiteral("Fail"), m_dialog.get());
        // Qt does not support exceptions thrown out of a slot into its event loop, so RunCommand()
        // has to stop this one inside the handler.
        QObject::connect(failing, &QPushButton::clicked, [] {
            RunCommand([] { throw CFileException(CFileException::sharingViolation, EBUSY, "/v/a.mp4"); });
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        failing->show();
        std::vector<ModalDriver::Seen> seen;
        ModalDriver driver(ModalDriver::RecordAndPress(seen, Qt::Key_Escape));
        // The click is delivered synchronously: the handler has failed, and its box has been
        // closed with Escape, before the next line runs.
        QTest::mouseClick(failing, Qt::LeftButton);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "A sharing violation occurred while accessing /v/a.mp4.");
        // Its handler has returned by now. Left alone, the button would stay a child of the dialog
        // until the dialog itself goes.
        delete failing;
    });
}
