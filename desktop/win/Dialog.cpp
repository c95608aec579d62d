#include "desktop/win/Dialog.h"

#include "desktop/win/FailureGuard.h"
#include "desktop/win/WinApp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

CDialog* g_running = nullptr;

bool KeyDown(int key)
{
    return GetKeyState(key) < 0;
}

// Messages whose result a dialog procedure returns itself, rather than
// through DWLP_MSGRESULT.
bool ReturnsItsResult(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

bool IsStatic(HWND control)
{
    wchar_t name[8] = L"";
    return GetClassNameW(control, name, 8) && _wcsicmp(name, L"Static") == 0;
}

bool IsIcon(HWND control)
{
    return IsStatic(control) && (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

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

LONG Scaled(LONG value, double factor)
{
    return static_cast<LONG>(std::lround(value * factor));
}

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

CDialog::CDialog(int templateId, HWND parent)
    : m_templateId(templateId)
    , m_parent(parent)
{
}

CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    FreeIcons();
    FreeFont();
}

void CDialog::FreeFont()
{
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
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

CDialog* CDialog::RunningDialog()
{
    return g_running;
}

bool CDialog::Create(HWND owner)
{
    CWinApp* app = AfxGetApp();
    const HINSTANCE instance = app ? app->m_hInstance : GetModuleHandleW(nullptr);
    m_iconRooms.clear();
    m_made.clear();
    m_madeAtFirst.clear();
    m_iconsAtFirst.clear();
    std::vector<std::pair<HWND, SIZE>>* const outerRooms = g_iconRooms;
    g_iconRooms = &m_iconRooms;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, SeeControlsMade, nullptr, GetCurrentThreadId());
    CreateDialogParamW(instance, MAKEINTRESOURCEW(m_templateId), owner, DialogProc,
                       reinterpret_cast<LPARAM>(this));
    if (hook)
        UnhookWindowsHookEx(hook);
    g_iconRooms = outerRooms;
    return m_hWnd != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND owner = m_parent;
    if (!owner) {
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd != this)
            owner = app->OwnerForBox();
    }
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);

    m_result = -1;
    m_modal = true;
    if (!Create(owner)) {
        m_modal = false;
        if (disableOwner)
            EnableWindow(owner, TRUE);
        return -1;
    }
    m_outer = g_running;
    g_running = this;
    m_running = true;
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    UpdateWindow(m_hWnd);

    MSG message;
    while (m_running) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT ends this loop and goes on to the loop outside it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1)
            break;
        if (PreTranslateMessage(message) || IsDialogMessageW(m_hWnd, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    g_running = m_outer;
    m_running = false;
    m_modal = false;
    // The owner takes the activation back before the dialog goes.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (m_hWnd) {
        ShowWindow(m_hWnd, SW_HIDE);
        if (owner)
            SetActiveWindow(owner);
        DestroyWindow(m_hWnd);
    }
    return m_result;
}

void CDialog::EndDialog(INT_PTR result)
{
    m_result = result;
    if (m_running) {
        m_running = false;
        // The loop may be waiting for a message.
        PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (!m_modal && m_hWnd) {
        DestroyWindow(m_hWnd);
    }
}

bool CDialog::PreTranslateMessage(const MSG& message)
{
    // F1 in this dialog, without Shift, Ctrl or Alt: the application's Help
    // command, sent to the main window (or, without one, to this dialog).
    if (message.message != WM_KEYDOWN || message.wParam != VK_F1)
        return false;
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd))
        return false;
    if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU))
        return true;
    CWinApp* app = AfxGetApp();
    const HWND main = app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd ? app->m_pMainWnd->m_hWnd : m_hWnd;
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    return true;
}

void CDialog::FitToTexts()
{
    if (m_made.empty()) {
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

void CDialog::CentreWindow()
{
    RECT window;
    GetWindowRect(m_hWnd, &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;

    // Over a visible owner, else in the work area of the screen, and kept
    // inside that work area.
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    const bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT area = work;
    if (overOwner)
        GetWindowRect(owner, &area);

    LONG x = area.left + (area.right - area.left - width) / 2;
    LONG y = area.top + (area.bottom - area.top - height) / 2;
    if (x + width > work.right)
        x = work.right - width;
    if (x < work.left)
        x = work.left;
    if (y + height > work.bottom)
        y = work.bottom - height;
    if (y < work.top)
        y = work.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

bool CDialog::OnCommand(WORD id, WORD, HWND)
{
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    case ID_HELP:
        if (CWinApp* app = AfxGetApp()) {
            app->OnHelp();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&)
{
    return false;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

INT_PTR CDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        LeaveTheScaleToTheDialog(m_hWnd);
        SizeIcons();
        FitToTexts();
        const BOOL focus = OnInitDialog();
        // The templates stand at (0, 0) and ask for no placement: centred.
        CentreWindow();
        return focus;
    }
    case WM_DPICHANGED:
        ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_COMMAND:
        if (!OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
            return FALSE;
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
        return TRUE;
    default: {
        INT_PTR result = 0;
        if (!OnMessage(message, wParam, lParam, result))
            return FALSE;
        if (ReturnsItsResult(message))
            return result;
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    if (!dialog)
        return FALSE;

    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        dialog->m_running = false;
        dialog->FreeIcons();
        dialog->FreeFont();
        // The main window is none once its window is gone.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == dialog)
            app->m_pMainWnd = nullptr;
        return FALSE;
    }

    bool failed = true;
    const INT_PTR result = RunGuarded(message, lParam, [&]() -> LRESULT {
        const INT_PTR handled = dialog->Handle(message, wParam, lParam);
        failed = false;
        return handled;
    });
    if (!failed)
        return result;
    // Reported: the message counts as handled, with the guard's result.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}
