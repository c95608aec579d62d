/*
 * Throws out of commands run by RunCommand and checks that each failure ends as exactly one
 * message box instead of an escaping exception. One test calls RunCommand directly for a table of
 * failures, the other reaches it through a button's clicked signal. In both, MessageBoxHook takes
 * the box requests, so they can be read back without a person closing anything.
 */
#include "desktop/qt/FailureGuard.h"

#include "core/FileException.h"
#include "desktop/qt/MessageBox.h"
#include "support/GuiFixture.h"

#include <QPushButton>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace {

class FailureGuardTest : public MainWindowFixture
{};

} // namespace

TEST_F(FailureGuardTest, ReportsWhatLeavesACommandAndTheWindowStaysOpen)
{
    // The source decides the text only for failures that are neither file errors nor lack of
    // memory: the same runtime_error gives "Internal application error." from a control and
    // "Command failed." from a menu. A file error keeps its own text from a menu too, and an empty
    // path reads as "an unnamed file".
    const struct {
        const char* name;
        std::function<void()> fail;
        CommandSource source;
        const char* text;
        unsigned style;
    } cases[] = {
        {"file error", [] { throw CFileException(CFileException::accessDenied, EACCES, "/v/film.mkv"); },
         CommandSource::control, "Access to /v/film.mkv was denied.", MB_ICONSTOP},
        {"unnamed file error", [] { throw CFileException(CFileException::diskFull, -1, ""); },
         CommandSource::control, "Disk full while accessing an unnamed file.", MB_ICONSTOP},
        {"file error from a menu", [] { throw CFileException(CFileException::badSeek, -1, ""); },
         CommandSource::menu, "Seek failed on an unnamed file", MB_ICONSTOP},
        {"out of memory", [] { throw std::bad_alloc(); }, CommandSource::control, "Out of memory.",
         MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
        {"other, control", [] { throw std::runtime_error("details"); }, CommandSource::control,
         "Internal application error.", MB_ICONSTOP},
        {"other, menu", [] { throw std::runtime_error("details"); }, CommandSource::menu, "Command failed.",
         MB_ICONSTOP},
        {"not an exception class", [] { throw 42; }, CommandSource::control, "Internal application error.",
         MB_ICONSTOP},
    };
    m_window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hook for each case, so Shown() holds this case's box alone.
        MessageBoxHook boxes;
        EXPECT_NO_THROW(RunCommand(c.fail, c.source));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const MessageBoxRequest& box = boxes.Shown()[0];
        EXPECT_EQ(box.caption, "gui_tests");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.style, c.style);
        EXPECT_EQ(box.owner, m_window.get());
        EXPECT_TRUE(m_window->isVisible());
    }
    m_window->hide();
}

TEST_F(FailureGuardTest, AFailureInAClickedHandlerStaysOutOfTheEventLoop)
{
    m_window->show();
    // A button whose handler fails, wired as the dialogs wire their own.
    auto* failing = new QPushButton(QStringLiteral("Fail"), m_window.get());
    // The guard sits inside the slot because Qt does not support exceptions thrown through its
    // signal and event code.
    QObject::connect(failing, &QPushButton::clicked, [] {
        RunCommand([] { throw CFileException(CFileException::sharingViolation, EBUSY, "/v/a.mp4"); });
    });
    failing->show();
    MessageBoxHook boxes;
    QTest::mouseClick(failing, Qt::LeftButton);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "A sharing violation occurred while accessing /v/a.mp4.");
    // Deleting the button also takes it out of its parent's children, so the window will not
    // delete it again.
    delete failing;
    m_window->hide();
}
