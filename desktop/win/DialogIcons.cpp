#include "desktop/win/Dialog.h"
#include "desktop/win/DialogParts.h"

#include <algorithm>

namespace {

// The dialog being made, for the hook that sees its controls made.
std::vector<std::pair<HWND, SIZE>>* g_iconRooms = nullptr;

// An icon control sizes itself to the system's icon size as it is made,
// whatever the display's scale: the size its template gave is kept here.
LRESULT CALLBACK SeeControlsMade(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && g_iconRooms) {
        const CREATESTRUCTW* made = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if ((made->style & WS_CHILD) && IsIcon(reinterpret_cast<HWND>(wParam)))
            g_iconRooms->emplace_back(reinterpret_cast<HWND>(wParam), SIZE{made->cx, made->cy});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool IsStatic(HWND control)
{
    wchar_t name[8] = L"";
    return GetClassNameW(control, name, 8) && _wcsicmp(name, L"Static") == 0;
}

bool IsIcon(HWND control)
{
    return IsStatic(control) && (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

IconRoomsWatch::IconRoomsWatch(std::vector<std::pair<HWND, SIZE>>& rooms)
    : m_outer(g_iconRooms)
    , m_hook(SetWindowsHookExW(WH_CBT, SeeControlsMade, nullptr, GetCurrentThreadId()))
{
    g_iconRooms = &rooms;
}

IconRoomsWatch::~IconRoomsWatch()
{
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
    g_iconRooms = m_outer;
}

void CDialog::SizeIcons()
{
    // The icon at the size its rectangle has at the display's scale (its
    // longer side, which at 100% is the system's 32 pixels), from the image
    // of the resource nearest that size, rather than the system's icon size,
    // which grows faster than the dialog font at some scales.
    for (const auto& [control, room] : m_iconRooms) {
        if (!IsWindow(control))
            continue;
        const int size = std::max(room.cx, room.cy);
        const auto shown = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
        if (!shown || size <= 0)
            continue;
        m_iconsAtFirst.push_back(IconAtFirst{control, shown, size});
        const auto sized = static_cast<HICON>(CopyImage(shown, IMAGE_ICON, size, size, LR_COPYFROMRESOURCE));
        if (!sized)
            continue;
        m_icons.push_back(sized);
        SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(sized), 0);
    }
    m_iconRooms.clear();
}

void CDialog::FreeIcons()
{
    for (const HICON icon : m_icons)
        DestroyIcon(icon);
    m_icons.clear();
}
