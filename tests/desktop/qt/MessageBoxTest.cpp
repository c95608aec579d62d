/*
 * Checks the message boxes that AfxMessageBox shows: their icon, button, owner and modality for a
 * given style, and the hook that takes their place in other tests. Most tests act through
 * InsideMainWindow, which runs the main window's modal loop and calls the test's body from within
 * it. There a ModalDriver, set up before the call, inspects and closes a real box, while a
 * MessageBoxHook records the request and no box appears.
 */
#include "desktop/qt/MessageBox.h"

#include "support/GuiFixture.h"

namespace {

// The boxes are shown over the main window, which is running modally as in
// the program; each test acts from inside its loop.
class BoxTest : public MainWindowFixture
{
protected:
    // Runs the main window, calls body from inside its loop, then closes it.
    void InsideMainWindow(const std::function<void()>& body)
    {
        // Shows after exec() that the body was really reached; without it, a driver that never
        // acted would let the test pass with nothing checked.
        bool ran = false;
        ModalDriver driver([&](QWidget* main) {
            ASSERT_EQ(main, m_window.get());
            // An ASSERT that fails in body leaves only body, so the window is still closed below
            // and exec() can return.
            body();
            ran = true;
            EXPECT_TRUE(main->isVisible()) << "the window stays open";
            ModalDriver::SendKey(main, Qt::Key_Escape);
        });
        m_window->exec();
        EXPECT_TRUE(ran);
    }
};

} // namespace

// The real boxes, closed the way a person closes them.
TEST_F(BoxTest, FollowsTheConvention)
{
    // Each row pairs a style with one way of closing the box and the icon expected. A style that
    // names no icon gets the warning one, and MB_ICONSTOP the critical one. The stop rows expect
    // an OK button too, since MB_OK is zero and needs no mention.
    const struct {
        const char* name;
        unsigned style;
        ModalDriver::Action close;
        QMessageBox::Icon icon;
    } cases[] = {
        {"plain OK, Enter", MB_OK, ModalDriver::PressKey(Qt::Key_Return), QMessageBox::Warning},
        {"plain OK, Escape", MB_OK, ModalDriver::PressKey(Qt::Key_Escape), QMessageBox::Warning},
        {"stop, close box", MB_ICONSTOP, ModalDriver::CloseBox, QMessageBox::Critical},
        {"stop, OK clicked", MB_ICONSTOP, [](QWidget* b) { ModalDriver::ClickButton(b, "OK"); },
         QMessageBox::Critical},
    };
    InsideMainWindow([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ModalDriver::Seen seen;
            // Set up before the box opens, since AfxMessageBox returns only after the box is
            // closed. A new driver and a new record for each row keep one row's result out of the
            // next.
            ModalDriver driver([&](QWidget* box) {
                seen = ModalDriver::Inspect(box);
                c.close(box);
            });
            AfxMessageBox(QStringLiteral("Some <b>text</b>"), c.style);
            ASSERT_TRUE(driver.Fired());
            EXPECT_TRUE(seen.isMessageBox);
            EXPECT_EQ(seen.title, "gui_tests");
            // The tags come back as written, not stripped or turned into formatting.
            EXPECT_EQ(seen.text, "Some <b>text</b>");
            EXPECT_EQ(seen.icon, c.icon);
            EXPECT_EQ(seen.buttons, QMessageBox::Ok);
            EXPECT_EQ(seen.parent, m_window.get());
            EXPECT_EQ(seen.modality, Qt::WindowModal);
            EXPECT_FALSE(seen.flags & Qt::WindowStaysOnTopHint);
        }
    });
}

TEST_F(BoxTest, SystemModalBoxStaysAboveEveryWindow)
{
    InsideMainWindow([&] {
        std::vector<ModalDriver::Seen> seen;
        ModalDriver driver(ModalDriver::RecordAndPress(seen, Qt::Key_Return));
        // MB_SYSTEMMODAL widens the box from window modal to application modal and adds the
        // stay-on-top hint; the icon still follows the icon bits.
        AfxMessageBox(QStringLiteral("Out of memory."), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].modality, Qt::ApplicationModal);
        EXPECT_TRUE(seen[0].flags & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    });
}

TEST_F(BoxTest, OwnerIsTheMainWindowWhenNothingIsModal)
{
    // Shown with show() and not exec(), so no modal window is there to be the owner.
    m_window->show();
    std::vector<ModalDriver::Seen> seen;
    ModalDriver driver(ModalDriver::RecordAndPress(seen));
    AfxMessageBox(QStringLiteral("Invalid key"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].parent, m_window.get());
    m_window->hide();
}

// ---- The hook that stands in for the user -----------------------------------

TEST_F(BoxTest, HookRecordsWhatTheBoxWouldShowAndShowsNothing)
{
    InsideMainWindow([&] {
        // Closes a box that should not have come, so that the test fails
        // instead of waiting.
        std::vector<ModalDriver::Seen> realBoxes;
        ModalDriver unexpected(ModalDriver::RecordAndPress(realBoxes, Qt::Key_Return), 5, 200);
        // Declared outside the inner block because the hook's callback writes to it and it is read
        // after the hook is gone.
        std::vector<bool> windowVisibleAtBox;
        {
            MessageBoxHook hook(
                [&](const MessageBoxRequest&) { windowVisibleAtBox.push_back(m_window->isVisible()); });
            AfxMessageBox(QStringLiteral("Some <b>text</b>"));
            AfxMessageBox(QStringLiteral("Out of memory."), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
            ASSERT_EQ(hook.Shown().size(), 2u);
            const MessageBoxRequest& first = hook.Shown()[0];
            EXPECT_EQ(first.caption, "gui_tests");
            EXPECT_EQ(first.text, "Some <b>text</b>");
            // The style was left out of the first call, so this is the default one: OK with the
            // exclamation icon.
            EXPECT_EQ(first.style, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(first.owner, m_window.get());
            EXPECT_EQ(hook.Shown()[1].style, MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        }
        EXPECT_EQ(windowVisibleAtBox, (std::vector<bool>{true, true}));
        // Lets the event loop run a little, so that a real box opened late would still be seen by
        // the driver before the check.
        QTest::qWait(50);
        EXPECT_TRUE(realBoxes.empty());
    });
}

// The box "inner" goes to the newer hook alone. Once that hook's block ends, the older one answers
// again, and its count of 1, not 2, shows that it never received the first box.
TEST_F(BoxTest, HooksNestAndTheNewestAnswers)
{
    MessageBoxHook outer;
    {
        MessageBoxHook inner;
        AfxMessageBox(QStringLiteral("inner"));
        EXPECT_EQ(inner.Shown().size(), 1u);
    }
    AfxMessageBox(QStringLiteral("outer"));
    ASSERT_EQ(outer.Shown().size(), 1u);
    EXPECT_EQ(outer.Shown()[0].text, "outer");
    EXPECT_EQ(outer.Shown()[0].owner, m_window.get()); // the main window, though not shown
}
