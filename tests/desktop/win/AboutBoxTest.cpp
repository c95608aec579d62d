// The About box, run modally over the main dialog as the program runs it.
#include "WinFixture.h"

#include "desktop/DialogTemplate.h"
#include "desktop/win/AboutBox.h"
#include "desktop/win/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class AboutBoxTest : public MainDialogFixture
{};

// The texts of a window's controls after the first (the icon), in template
// order.
std::vector<std::wstring> ControlTexts(HWND window)
{
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDNEXT); child;
         child = GetWindow(child, GW_HWNDNEXT))
        texts.push_back(TextOf(child));
    return texts;
}

// The texts of the About box's template after the icon, in template order.
std::vector<std::wstring> TemplateTexts()
{
    std::vector<std::wstring> texts;
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_ABOUT);
    if (!tmpl)
        return texts;
    for (const TemplateControl& control : tmpl->controls.subspan(1))
        texts.push_back(WideFromUtf8(control.text));
    return texts;
}

} // namespace

TEST_F(AboutBoxTest, ShowsItsTextsWithOkFocusedAndEveryWayClosesIt)
{
    const struct {
        const char* name;
        WindowDriver::Action close;
        INT_PTR result;
    } ways[] = {
        {"OK", [](HWND box) { WindowDriver::PressButton(box, IDOK); }, IDOK},
        {"Enter", [](HWND box) { WindowDriver::PressKey(box, VK_RETURN); }, IDOK},
        {"Escape", [](HWND box) { WindowDriver::PressKey(box, VK_ESCAPE); }, IDCANCEL},
        {"close box", WindowDriver::CloseBox, IDCANCEL},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        WindowSeen seen;
        std::vector<std::wstring> texts;
        HWND focus = nullptr;
        HWND ok = nullptr;
        bool iconShown = false;
        INT_PTR result = 0;
        {
            WindowDriver driver([&](HWND box) {
                seen = WindowDriver::Inspect(box);
                texts = ControlTexts(box);
                focus = GetFocus();
                ok = GetDlgItem(box, IDOK);
                const HWND icon = GetWindow(box, GW_CHILD);
                iconShown = SendMessageW(icon, STM_GETICON, 0, 0) != 0;
                way.close(box);
            });
            CAboutBox about;
            result = about.DoModal();
            EXPECT_EQ(driver.Count(), 1);
        }
        EXPECT_EQ(result, way.result);
        EXPECT_EQ(seen.caption, L"About Quorvel");
        EXPECT_EQ(seen.owner, m_dialog->m_hWnd);
        EXPECT_FALSE(seen.ownerEnabled);
        EXPECT_EQ(texts, TemplateTexts());
        EXPECT_TRUE(iconShown);
        EXPECT_EQ(focus, ok);
        EXPECT_TRUE(IsWindowEnabled(m_dialog->m_hWnd)) << "the main dialog takes input again";
        EXPECT_EQ(GetActiveWindow(), m_dialog->m_hWnd);
    }
}
