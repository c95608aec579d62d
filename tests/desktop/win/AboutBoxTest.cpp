// The About box, run modally over the main dialog as the program runs it.
#include "WinFixture.h"

#include "core/Utf16.h"
#include "desktop/DialogTemplate.h"
#include "desktop/win/AboutBox.h"
#include "desktop/win/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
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

// A window's rectangle in its parent's client area.
RECT PlaceOf(HWND child)
{
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The room a static text control takes, laid out at its own width in its
// own font, as the control draws it.
SIZE TextRoomOf(HWND control)
{
    RECT client;
    GetClientRect(control, &client);
    const std::wstring text = TextOf(control);
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT room{0, 0, client.right, 0};
    UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
    if (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, format);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return SIZE{room.right, room.bottom};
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

// Where the system gives a wider font than the template's, every line of the About box still shows whole: the
// box widens, its controls keeping their places in proportion.
TEST_F(AboutBoxTest, WidensRatherThanClipsItsLinesInAWiderFont)
{
    CAboutBox about;
    ASSERT_TRUE(about.Create(m_dialog->m_hWnd));
    RECT client;
    GetClientRect(about.m_hWnd, &client);
    // The template's size at least: wider where the system's font needs it.
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(tmpl, nullptr);
    RECT templateSize{0, 0, tmpl->cx, tmpl->cy};
    MapDialogRect(about.m_hWnd, &templateSize);
    EXPECT_GE(client.right, templateSize.right);
    EXPECT_GE(client.bottom, templateSize.bottom);
    std::vector<RECT> made;
    for (HWND child = GetWindow(about.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        made.push_back(PlaceOf(child));
        // In the font the system gave, every line shows whole already.
        RECT room;
        GetClientRect(child, &room);
        if (GetWindowTextLengthW(child) > 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            wchar_t name[8] = L"";
            GetClassNameW(child, name, 8);
            if (_wcsicmp(name, L"Static") == 0) {
                EXPECT_LE(TextRoomOf(child).cy, room.bottom) << "a line is cut off: " << made.size();
            }
        }
    }

    LOGFONTW look{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(about.m_hWnd, WM_GETFONT, 0, 0)), sizeof look, &look);
    look.lfHeight = look.lfHeight * 3 / 2;
    look.lfWidth = 0;
    std::wcsncpy(look.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    const HFONT wider = CreateFontIndirectW(&look);
    ASSERT_NE(wider, nullptr);
    for (HWND child = GetWindow(about.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(wider), FALSE);
    about.FitToTexts();

    RECT widened;
    GetClientRect(about.m_hWnd, &widened);
    EXPECT_GT(widened.right, client.right);
    const double across = double(widened.right) / client.right;
    const double down = double(widened.bottom) / client.bottom;
    std::size_t index = 0;
    int texts = 0;
    for (HWND child = GetWindow(about.m_hWnd, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT), ++index) {
        const std::wstring text = TextOf(child);
        SCOPED_TRACE(testing::Message() << "control " << index);
        const RECT place = PlaceOf(child);
        ASSERT_LT(index, made.size());
        EXPECT_NEAR(place.left, made[index].left * across, 2.0);
        EXPECT_NEAR(place.top, made[index].top * down, 2.0);
        EXPECT_LE(place.right, widened.right);
        EXPECT_LE(place.bottom, widened.bottom);
        wchar_t name[8] = L"";
        GetClassNameW(child, name, 8);
        const bool isStatic = _wcsicmp(name, L"Static") == 0;
        if (isStatic && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            // An icon keeps its size.
            EXPECT_EQ(place.right - place.left, made[index].right - made[index].left);
            continue;
        }
        EXPECT_NEAR(place.right, made[index].right * across, 2.0);
        EXPECT_NEAR(place.bottom, made[index].bottom * down, 2.0);
        if (!isStatic)
            continue;
        ++texts;
        RECT room;
        GetClientRect(child, &room);
        const SIZE needed = TextRoomOf(child);
        EXPECT_LE(needed.cy, room.bottom) << "a line is cut off";
        EXPECT_LE(needed.cx, room.right);
    }
    EXPECT_EQ(texts, 8);

    about.EndDialog(IDOK);
    DeleteObject(wider);
}

namespace {

// Where a window's lines of static text end at the latest, and its left
// margin: the leftmost control's distance from its left edge.
std::pair<LONG, LONG> TextsEndAndMargin(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    LONG margin = client.right;
    LONG end = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        margin = std::min(margin, PlaceOf(child).left);
        wchar_t name[8] = L"";
        GetClassNameW(child, name, 8);
        if (_wcsicmp(name, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            end = std::max(end, PlaceOf(child).left + TextRoomOf(child).cx);
    }
    return {end, margin};
}

} // namespace

// The right margin matches the left one: no line of the box ends closer to
// the right edge than its leftmost control stands from the left edge, in the
// font the system gives (at every scale: the same test runs at 192 DPI),
// and where the line whose rectangle reaches the right edge, as the
// template's longest does, fits its rectangle with less room to spare than
// the margin (as in Windows' own dialog font).
TEST_F(AboutBoxTest, EveryLineEndsAsFarFromTheRightEdgeAsTheLeftMarginIs)
{
    CAboutBox about;
    ASSERT_TRUE(about.Create(m_dialog->m_hWnd));
    RECT client;
    GetClientRect(about.m_hWnd, &client);
    auto [end, margin] = TextsEndAndMargin(about.m_hWnd);
    ASSERT_GT(margin, 0);
    EXPECT_GE(client.right - end, margin) << "the longest line ends at " << end << " px of " << client.right;

    // The line that reaches the right edge, with a text that just fits it.
    HWND edgeLine = nullptr;
    for (HWND child = GetWindow(about.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (PlaceOf(child).right >= client.right - 1 && GetWindowTextLengthW(child) > 0)
            edgeLine = child;
    ASSERT_NE(edgeLine, nullptr);
    RECT room;
    GetClientRect(edgeLine, &room);
    std::wstring text = L"I";
    for (;;) {
        SetWindowTextW(edgeLine, (text + L"l").c_str());
        if (TextRoomOf(edgeLine).cx >= room.right || TextRoomOf(edgeLine).cy > room.bottom)
            break;
        text += L"l";
    }
    SetWindowTextW(edgeLine, text.c_str());
    ASSERT_GT(TextRoomOf(edgeLine).cx, room.right - margin) << "a line ending within the margin";
    about.FitToTexts();
    GetClientRect(about.m_hWnd, &client);
    std::tie(end, margin) = TextsEndAndMargin(about.m_hWnd);
    EXPECT_GE(client.right - end, margin) << "the longest line ends at " << end << " px of " << client.right;
    EXPECT_LE(client.right - end, margin + 1) << "no wider than the margin needs";
    about.EndDialog(IDOK);
}

// The icon is drawn at the size its template rectangle has at the display's
// scale (its longer side), and covers none of the texts.
TEST_F(AboutBoxTest, IconTakesItsTemplateRectangleAndCoversNoText)
{
    if (const char* dpi = std::getenv("QUORVEL_TEST_DPI")) {
        const HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), std::atoi(dpi)) << "the display's scale";
        ReleaseDC(nullptr, screen);
    }
    CAboutBox about;
    ASSERT_TRUE(about.Create(m_dialog->m_hWnd));
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(tmpl, nullptr);
    const TemplateControl& iconControl = tmpl->controls.front();
    RECT room{0, 0, iconControl.cx, iconControl.cy};
    MapDialogRect(about.m_hWnd, &room);
    const HWND icon = GetWindow(about.m_hWnd, GW_CHILD);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)), &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    const LONG size = std::max(room.right, room.bottom);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);

    const RECT iconPlace = PlaceOf(icon);
    EXPECT_EQ(iconPlace.right - iconPlace.left, size);
    for (HWND child = GetWindow(icon, GW_HWNDNEXT); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SCOPED_TRACE(testing::Message() << "control " << TextOf(child).size());
        RECT overlap;
        const RECT place = PlaceOf(child);
        EXPECT_FALSE(IntersectRect(&overlap, &iconPlace, &place));
    }
    about.EndDialog(IDOK);
}

// The dialogs grow with the display: at every scale, their size is the one
// they have at 100% times the scale, but for the rounding of the font's
// height to whole pixels (8 points are 11 pixels at 100%, 21 at 200%). The
// About box may be wider still where its lines need it.
TEST_F(AboutBoxTest, DialogsGrowWithTheDisplay)
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    // The template font as it is at 100%, and the dialog units it gives.
    const DialogTemplate* main = FindDialogTemplate(IDD_MAIN);
    const DialogTemplate* aboutTemplate = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(aboutTemplate, nullptr);
    LOGFONTW look{};
    look.lfHeight = -MulDiv(main->pointSize, 96, 72);
    look.lfWeight = FW_NORMAL;
    look.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(look.lfFaceName, WideFromUtf8(main->fontName).c_str(), LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&look);
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    const int unitAcross = (letters.cx / 26 + 1) / 2;
    const int unitDown = metrics.tmHeight;
    const double scale = dpi / 96.0;

    CAboutBox about;
    ASSERT_TRUE(about.Create(m_dialog->m_hWnd));
    const struct {
        const char* name;
        HWND window;
        const DialogTemplate* tmpl;
    } dialogs[] = {{"main", m_dialog->m_hWnd, main}, {"About", about.m_hWnd, aboutTemplate}};
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        RECT client;
        GetClientRect(dialog.window, &client);
        const double across = MulDiv(dialog.tmpl->cx, unitAcross, 4) * scale;
        const double down = MulDiv(dialog.tmpl->cy, unitDown, 8) * scale;
        if (dialog.tmpl == main)
            EXPECT_NEAR(client.right, across, across * 0.05);
        else
            EXPECT_GE(client.right, across * 0.95);
        EXPECT_NEAR(client.bottom, down, down * 0.05);
    }
    about.EndDialog(IDOK);
}

namespace {

struct Layout {
    RECT window;
    SIZE client;
    std::vector<RECT> controls;
    std::vector<LONG> fontHeights;
    LONG iconSize = 0;
};

Layout LayoutOf(HWND dialog)
{
    Layout layout;
    GetWindowRect(dialog, &layout.window);
    RECT client;
    GetClientRect(dialog, &client);
    layout.client = SIZE{client.right, client.bottom};
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        layout.controls.push_back(PlaceOf(child));
        LOGFONTW look{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), sizeof look, &look);
        layout.fontHeights.push_back(std::abs(look.lfHeight));
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            ICONINFO info{};
            if (GetIconInfo(reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)), &info)) {
                BITMAP bitmap{};
                GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
                layout.iconSize = bitmap.bmWidth;
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
        }
    }
    return layout;
}

// WM_DPICHANGED as Windows sends it when a window moves to a monitor of
// another scale: the new scale, and the rectangle it suggests (the window's
// own, grown by the same factor, at a new place).
void MoveToScale(HWND dialog, UINT from, UINT to, POINT at)
{
    RECT window;
    GetWindowRect(dialog, &window);
    RECT suggested{at.x, at.y, at.x + MulDiv(window.right - window.left, to, from),
                   at.y + MulDiv(window.bottom - window.top, to, from)};
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
}

} // namespace

// Moved to a monitor of another scale, a dialog follows it: the place the
// system suggests, its client area, controls, font (in whole points) and icon
// grown by the scales' ratio, and back again as they were.
TEST_F(AboutBoxTest, DialogsFollowAMoveToAMonitorOfAnotherScale)
{
    const HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    const UINT larger = dpi * 3 / 2;
    CAboutBox about;
    ASSERT_TRUE(about.Create(m_dialog->m_hWnd));
    const struct {
        const char* name;
        HWND window;
        bool proportional; // the About box may widen more where its lines need it
    } dialogs[] = {{"main", m_dialog->m_hWnd, true}, {"About", about.m_hWnd, false}};
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        const Layout before = LayoutOf(dialog.window);
        MoveToScale(dialog.window, dpi, larger, POINT{20, 30});
        const Layout after = LayoutOf(dialog.window);
        EXPECT_EQ(after.window.left, 20);
        EXPECT_EQ(after.window.top, 30);
        // The scales' ratio, but for the rounding of the font's height to
        // whole pixels, by which the dialog units grow.
        const double factor = double(larger) / dpi;
        const auto slack = [factor](LONG was) { return std::max(2.0, was * factor * 0.05); };
        EXPECT_NEAR(after.client.cy, before.client.cy * factor, slack(before.client.cy));
        if (dialog.proportional) {
            EXPECT_NEAR(after.client.cx, before.client.cx * factor, slack(before.client.cx));
        } else {
            // Its width follows its lines in the font of the new scale,
            // whose height is rounded to whole pixels: none is cut off.
            EXPECT_NEAR(after.client.cx, before.client.cx * factor, before.client.cx * factor * 0.05);
            for (HWND child = GetWindow(dialog.window, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                RECT room;
                GetClientRect(child, &room);
                if (GetWindowTextLengthW(child) > 0) {
                    EXPECT_LE(TextRoomOf(child).cx, room.right) << Narrow(TextOf(child));
                    EXPECT_LE(TextRoomOf(child).cy, room.bottom) << Narrow(TextOf(child));
                }
            }
        }
        ASSERT_EQ(after.controls.size(), before.controls.size());
        for (std::size_t i = 0; i < before.controls.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "control " << i);
            const LONG height = before.controls[i].bottom - before.controls[i].top;
            const LONG width = before.controls[i].right - before.controls[i].left;
            EXPECT_NEAR(after.controls[i].top, before.controls[i].top * factor,
                        slack(before.controls[i].top));
            EXPECT_NEAR(after.controls[i].bottom - after.controls[i].top, height * factor, slack(height));
            if (dialog.proportional) {
                EXPECT_NEAR(after.controls[i].left, before.controls[i].left * factor,
                            slack(before.controls[i].left));
                EXPECT_NEAR(after.controls[i].right - after.controls[i].left, width * factor, slack(width));
            }
            EXPECT_NEAR(after.fontHeights[i], before.fontHeights[i] * factor, 1.0);
        }
        if (before.iconSize > 0) {
            EXPECT_NEAR(after.iconSize, before.iconSize * factor, 1.0);
        }

        MoveToScale(dialog.window, larger, dpi, POINT{before.window.left, before.window.top});
        const Layout back = LayoutOf(dialog.window);
        EXPECT_EQ(back.client.cx, before.client.cx);
        EXPECT_EQ(back.client.cy, before.client.cy);
        EXPECT_EQ(back.fontHeights, before.fontHeights);
        EXPECT_EQ(back.iconSize, before.iconSize);
        for (std::size_t i = 0; i < before.controls.size(); ++i)
            EXPECT_TRUE(EqualRect(&back.controls[i], &before.controls[i])) << "control " << i;
    }
    about.EndDialog(IDOK);
}
