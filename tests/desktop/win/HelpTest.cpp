// F1: the help page at the topic of the dialog the user is in.
#include "WinFixture.h"

#include "core/Utf16.h"
#include "desktop/win/AboutBox.h"
#include "desktop/win/HelpLauncher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct HelpCall {
    std::wstring page;
    std::string topic;
};

class HelpTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        AfxGetApp()->m_helpLauncher = [this](const std::wstring& page, std::string_view topic) {
            m_calls.push_back({page, std::string(topic)});
            return m_launches;
        };
    }

    // Runs the main dialog modally and presses F1 in it; then Escape closes
    // it, after the box that F1 brings up (when it brings one up, as
    // boxExpected says) has been recorded and closed with OK.
    void PressF1InMainDialog(bool boxExpected)
    {
        m_dialog.reset();
        m_dialog = std::make_unique<CFileLockDialog>();
        AfxGetApp()->m_pMainWnd = m_dialog.get();
        HWND main = nullptr;
        WindowDriver driver([&](HWND window) {
            if (!main) {
                main = window;
                WindowDriver::PressKey(main, VK_F1);
                if (!boxExpected)
                    WindowDriver::PressKey(main, VK_ESCAPE);
                return;
            }
            m_boxes.push_back(WindowDriver::Inspect(window));
            WindowDriver::PressButton(window, IDOK);
            WindowDriver::PressKey(main, VK_ESCAPE);
        });
        EXPECT_EQ(m_dialog->DoModal(), IDCANCEL);
    }

    bool m_launches = true;
    std::vector<HelpCall> m_calls;
    std::vector<WindowSeen> m_boxes;
};

} // namespace

TEST_F(HelpTest, F1InTheMainDialogOpensItsTopic)
{
    PressF1InMainDialog(false);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].topic, "main-dialog");
    EXPECT_EQ(m_calls[0].page, AfxGetApp()->m_pszHelpFilePath);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HelpTest, F1WithShiftCtrlOrAltDoesNothing)
{
    for (const BYTE key : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        HeldKey held(key);
        PressF1InMainDialog(false);
    }
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(HelpTest, F1InTheAboutBoxOpensTheAboutTopic)
{
    WindowDriver driver([&](HWND about) {
        WindowDriver::PressKey(about, VK_F1);
        WindowDriver::PressKey(about, VK_ESCAPE);
    });
    CAboutBox about;
    about.DoModal();
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].topic, "about-box");
}

TEST_F(HelpTest, FailedToLaunchHelpWhenThePageCannotBeOpened)
{
    m_launches = false;
    PressF1InMainDialog(true);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, L"Failed to launch help.");
    EXPECT_EQ(m_boxes[0].caption, L"win_tests");
    EXPECT_EQ(m_boxes[0].icon, WindowSeen::Icon::exclamation);
}

// The real launcher refuses a page that is not there, before starting anything.
TEST(HelpLauncher, AMissingPageIsNotOpened)
{
    TempDir dir;
    EXPECT_FALSE(OpenHelpPage(Widen(dir / "quorvel.html").value(), "main-dialog"));
    EXPECT_FALSE(OpenHelpPage(Widen(dir.Path()).value(), "main-dialog")) << "a folder";
}
