#include "desktop/win/Dialog.h"
#include "desktop/win/DialogParts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Whether a control is a static text that shows its text whole: not an
// image, not one cut with an ellipsis on purpose, not empty.
bool IsWholeText(HWND control)
{
    if (!IsStatic(control))
        return false;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP)
        return false;
    if (style & SS_ELLIPSISMASK)
        return false;
    return GetWindowTextLengthW(control) > 0;
}

// The room a static text takes in its own font, laid out as the control
// lays it out when it is width pixels wide.
SIZE TextRoom(HWND control, LONG width)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    UINT format = DT_CALCRECT | DT_EXPANDTABS;
    if ((style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP)
        format |= DT_WORDBREAK;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    const HDC dc = GetDC(control);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT room{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, format);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    return SIZE{room.right - room.left, room.bottom - room.top};
}

// The size a static text needs: the narrowest width from its own on at
// which its lines fit its height (the width of its longest line when none
// does), and the height of its lines at that width.
SIZE NeededRoom(HWND control, SIZE client)
{
    const SIZE now = TextRoom(control, client.cx);
    if (now.cx <= client.cx && now.cy <= client.cy)
        return client;
    const SIZE whole = TextRoom(control, SHRT_MAX);
    if (whole.cy > client.cy) // short of height even on its longest lines
        return SIZE{std::max(client.cx, std::max(now.cx, whole.cx)), whole.cy};
    LONG fits = std::max(whole.cx, client.cx);
    LONG tooNarrow = client.cx;
    while (fits - tooNarrow > 1) {
        const LONG middle = tooNarrow + (fits - tooNarrow) / 2;
        const SIZE room = TextRoom(control, middle);
        if (room.cx <= middle && room.cy <= client.cy)
            fits = middle;
        else
            tooNarrow = middle;
    }
    return SIZE{fits, TextRoom(control, fits).cy};
}

LONG Scaled(LONG value, double factor)
{
    return static_cast<LONG>(std::lround(value * factor));
}

} // namespace

void CDialog::FitToTexts()
{
    if (m_made.empty())
        RecordLayout();

    // A text that is short of room asks for the factor that gives its
    // rectangle the room it needs, with a pixel to spare for the rounding of
    // its edges. A larger factor can round another control's edges the other
    // way; a second look settles that.
    double across = 1.0;
    double down = 1.0;
    for (int pass = 0; pass < 3; ++pass) {
        double fittingAcross = across;
        double fittingDown = down;
        for (const auto& [control, made] : m_made) {
            if (!IsWholeText(control) || made.right <= made.left || made.bottom <= made.top)
                continue;
            RECT client;
            GetClientRect(control, &client);
            const SIZE needed = NeededRoom(control, SIZE{client.right, client.bottom});
            // A border, if any, keeps its width at every factor.
            RECT now;
            GetWindowRect(control, &now);
            const LONG frameAcross = (now.right - now.left) - client.right;
            const LONG frameDown = (now.bottom - now.top) - client.bottom;
            if (needed.cx > client.right)
                fittingAcross =
                    std::max(fittingAcross, (needed.cx + 1.0 + frameAcross) / double(made.right - made.left));
            if (needed.cy > client.bottom)
                fittingDown =
                    std::max(fittingDown, (needed.cy + 1.0 + frameDown) / double(made.bottom - made.top));
        }
        if (fittingAcross == across && fittingDown == down)
            break;
        across = fittingAcross;
        down = fittingDown;
        for (const auto& [control, made] : m_made) {
            const LONG left = Scaled(made.left, across);
            const LONG top = Scaled(made.top, down);
            // An icon keeps the size the display's scale gives it.
            const bool icon = IsIcon(control);
            SetWindowPos(control, nullptr, left, top, Scaled(made.right, across) - left,
                         Scaled(made.bottom, down) - top,
                         SWP_NOZORDER | SWP_NOACTIVATE | (icon ? SWP_NOSIZE : 0));
        }
        RECT window;
        GetWindowRect(m_hWnd, &window);
        RECT client;
        GetClientRect(m_hWnd, &client);
        SetWindowPos(m_hWnd, nullptr, 0, 0,
                     window.right - window.left - client.right + Scaled(m_madeClient.cx, across),
                     window.bottom - window.top - client.bottom + Scaled(m_madeClient.cy, down),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    KeepRightMargin();
}

void CDialog::KeepRightMargin()
{
    // The left margin: the leftmost control's distance from the edge. A
    // text whose rectangle reaches the right edge may draw its line right
    // up to it; the dialog widens until every line ends that far from it.
    LONG margin = LONG_MAX;
    LONG textsEnd = 0;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT placed;
        GetWindowRect(child, &placed);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        margin = std::min(margin, placed.left);
        if (!IsWholeText(child))
            continue;
        RECT inside;
        GetClientRect(child, &inside);
        const LONG style = GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK;
        const LONG line = TextRoom(child, inside.right).cx;
        // Where the longest line ends: a centred or right-aligned text
        // ends where its rectangle does.
        const LONG end = style == SS_LEFT || style == SS_LEFTNOWORDWRAP
            ? placed.left + std::min(line, inside.right)
            : placed.right;
        textsEnd = std::max(textsEnd, end);
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (margin == LONG_MAX || margin <= 0 || textsEnd + margin <= client.right)
        return;
    RECT window;
    GetWindowRect(m_hWnd, &window);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left + (textsEnd + margin - client.right),
                 window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
