// The main dialog's keyboard, as the dialog manager of its message loop
// handles each key: Enter, Space, Escape, Tab and Shift+Tab.
#include "WinFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class KeyboardTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        m_dialog->m_chooseFiles = [this](HWND) {
            ++m_choosers;
            return std::vector<std::string>();
        };
    }

    // A key pressed and released where the focus is, through the dialog
    // manager as the dialog's loop hands it on.
    void Press(WORD key)
    {
        for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG msg{GetFocus(), message, key, message == WM_KEYDOWN ? 1 : 0xC0000001, 0, {}};
            if (!IsDialogMessageW(m_dialog->m_hWnd, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    // Moves the focus as the dialog manager does (Tab, a click): a push
    // button with the focus takes the default role meanwhile.
    void Focus(int id)
    {
        SendMessageW(m_dialog->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
    }

    int m_choosers = 0;
};

} // namespace

TEST_F(KeyboardTest, EnterInTheKeyFieldPressesEncryptOnlyWhileItIsEnabled)
{
    Focus(IDC_KEY);
    SetKey(L"sevench");
    Press(VK_RETURN);
    EXPECT_EQ(m_choosers, 0) << "Encrypt is disabled: no command";
    SetKey(L"eightchr");
    Press(VK_RETURN);
    EXPECT_EQ(m_choosers, 1);
}

TEST_F(KeyboardTest, EnterOrSpaceOnAButtonPressesThatButton)
{
    SetKey(L"sevench"); // Encrypt disabled: the command is Decrypt's
    Focus(IDC_DECRYPT);
    Press(VK_RETURN);
    EXPECT_EQ(m_choosers, 1);
    Press(VK_SPACE);
    EXPECT_EQ(m_choosers, 2);
}

TEST_F(KeyboardTest, TabSkipsADisabledEncrypt)
{
    SetKey(L"sevench");
    Focus(IDC_KEY);
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDC_DECRYPT));
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDC_HELPBTN));
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDCANCEL)) << "round again, past Encrypt";

    Focus(IDC_KEY);
    {
        HeldKey shift(VK_SHIFT);
        Press(VK_TAB);
    }
    EXPECT_EQ(GetFocus(), Item(IDCANCEL));
}

TEST_F(KeyboardTest, EscapeAndExitCloseTheDialog)
{
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Escape in the key field",
         [&] {
             Focus(IDC_KEY);
             Press(VK_ESCAPE);
         }},
        {"Enter on Exit",
         [&] {
             Focus(IDCANCEL);
             Press(VK_RETURN);
         }},
        {"Space on Exit",
         [&] {
             Focus(IDCANCEL);
             Press(VK_SPACE);
         }},
        {"Exit clicked", [&] { Click(IDCANCEL); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        if (!m_dialog->m_hWnd) {
            ASSERT_TRUE(m_dialog->Create(nullptr));
        }
        way.close();
        EXPECT_EQ(m_dialog->m_hWnd, nullptr);
        EXPECT_EQ(m_choosers, 0);
    }
}
