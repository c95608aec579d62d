#include "desktop/win/Dialog.h"
#include "desktop/win/DialogParts.h"

#include <cstdlib>

namespace {

// The scale a window is shown at: its monitor's where the system knows it
// (Windows 10 1607 and later), else the system's.
UINT DpiOf(HWND window)
{
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// A font's dialog base units, as the dialog manager reckons them: the
// average width of the Latin letters, and the character height.
SIZE BaseUnits(HFONT font)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

LONG ScaledBy(LONG value, UINT to, UINT from)
{
    return MulDiv(value, static_cast<int>(to), static_cast<int>(from));
}

} // namespace

// Windows 10 1703 and later would rescale a dialog of its own on a change of
// scale, from its current layout; the dialog does it itself, from its
// template's (CDialog::ChangeDpi).
void LeaveTheScaleToTheDialog(HWND window)
{
    using SetBehaviourCall = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    static const auto setBehaviour = reinterpret_cast<SetBehaviourCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")));
    if (setBehaviour)
        setBehaviour(window, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}

void CDialog::FreeFont()
{
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
}

void CDialog::RecordLayout()
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    m_madeClient = SIZE{client.right, client.bottom};
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT placed;
        GetWindowRect(child, &placed);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        m_made.emplace_back(child, placed);
    }
    m_madeAtFirst = m_made;
    m_madeClientAtFirst = m_madeClient;
    m_madeDpi = DpiOf(m_hWnd);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (!font || !GetObjectW(font, sizeof m_madeFont, &m_madeFont))
        m_madeFont = LOGFONTW{};
    m_madeUnits = font ? BaseUnits(font) : SIZE{};
}

void CDialog::ChangeDpi(UINT dpi, const RECT& suggested)
{
    if (dpi == 0 || m_madeAtFirst.empty())
        return;

    // The template's font at the new scale, for every control.
    HFONT font = nullptr;
    if (m_madeFont.lfHeight != 0) {
        // In whole points, as the dialog manager makes a template's font:
        // 8 points are 11 pixels at 96 DPI, 16 at 144, 21 at 192.
        LOGFONTW look = m_madeFont;
        const int points = MulDiv(std::abs(m_madeFont.lfHeight), 72, static_cast<int>(m_madeDpi));
        look.lfHeight = (m_madeFont.lfHeight < 0 ? -1 : 1) * MulDiv(points, static_cast<int>(dpi), 72);
        look.lfWidth = 0;
        font = dpi == m_madeDpi ? nullptr : CreateFontIndirectW(&look);
    }
    const auto shownFont = font ? font : reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // The template's dialog units in that font, as if the dialog had been
    // made at the new scale; the scales' ratio where they are unknown.
    const SIZE units = shownFont ? BaseUnits(shownFont) : SIZE{};
    const bool byUnits = m_madeUnits.cx > 0 && m_madeUnits.cy > 0 && units.cx > 0 && units.cy > 0;
    const UINT toX = byUnits ? static_cast<UINT>(units.cx) : dpi;
    const UINT fromX = byUnits ? static_cast<UINT>(m_madeUnits.cx) : m_madeDpi;
    const UINT toY = byUnits ? static_cast<UINT>(units.cy) : dpi;
    const UINT fromY = byUnits ? static_cast<UINT>(m_madeUnits.cy) : m_madeDpi;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(shownFont), FALSE);
    FreeFont();
    m_font = font;

    // The controls where the template puts them at the new scale; icons at
    // their rectangle's size at that scale, from the resource's image
    // nearest it.
    m_made.clear();
    for (const auto& [control, first] : m_madeAtFirst) {
        const RECT placed{ScaledBy(first.left, toX, fromX), ScaledBy(first.top, toY, fromY),
                          ScaledBy(first.right, toX, fromX), ScaledBy(first.bottom, toY, fromY)};
        m_made.emplace_back(control, placed);
        SetWindowPos(control, nullptr, placed.left, placed.top, placed.right - placed.left,
                     placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FreeIcons();
    for (const IconAtFirst& icon : m_iconsAtFirst) {
        if (!IsWindow(icon.control))
            continue;
        const int size = ScaledBy(icon.size, dpi, m_madeDpi);
        const auto sized =
            static_cast<HICON>(CopyImage(icon.source, IMAGE_ICON, size, size, LR_COPYFROMRESOURCE));
        if (!sized)
            continue;
        m_icons.push_back(sized);
        SendMessageW(icon.control, STM_SETICON, reinterpret_cast<WPARAM>(sized), 0);
        SetWindowPos(icon.control, nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The place the system suggests, with the client area the template
    // gives at the new scale.
    m_madeClient =
        SIZE{ScaledBy(m_madeClientAtFirst.cx, toX, fromX), ScaledBy(m_madeClientAtFirst.cy, toY, fromY)};
    SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT window;
    GetWindowRect(m_hWnd, &window);
    RECT client;
    GetClientRect(m_hWnd, &client);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left - client.right + m_madeClient.cx,
                 window.bottom - window.top - client.bottom + m_madeClient.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitToTexts();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}
