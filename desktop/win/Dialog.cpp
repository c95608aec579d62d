/*
 * Runs a template dialog in a nested message loop and hands its window messages to virtual
 * handlers. DoModal creates the window, pumps messages while m_running holds and then destroys the
 * window. DialogProc finds the object through DWLP_USER and passes messages to Handle inside
 * RunGuarded. EndDialog and the loop meet only in m_result and m_running, so a handler can ask for
 * the end without losing its window under it.
 */
#include "desktop/win/Dialog.h"

#include "desktop/win/DialogParts.h"
#include "desktop/win/FailureGuard.h"
#include "desktop/win/WinApp.h"

namespace {

// Head of a chain linked through m_outer: DoModal puts itself in front and restores the outer
// dialog when its loop ends.
CDialog* g_running = nullptr;

bool KeyDown(int key)
{
    // The high bit, which makes the value negative, means down; the low bit is only the toggle
    // state.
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

} // namespace

CDialog::CDialog(int templateId, HWND parent)
    : m_templateId(templateId)
    , m_parent(parent)
{
}

CDialog::~CDialog()
{
    // Sends WM_NCDESTROY before it returns, so DialogProc has already cleared m_hWnd and freed the
    // icons and font; the calls below then find nothing left.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    FreeIcons();
    FreeFont();
}

CDialog* CDialog::RunningDialog()
{
    return g_running;
}

bool CDialog::Create(HWND owner)
{
    CWinApp* app = AfxGetApp();
    const HINSTANCE instance = app ? app->m_hInstance : GetModuleHandleW(nullptr);
    // Handles from an earlier window must go: FitToTexts records the layout only while m_made is
    // empty.
    m_iconRooms.clear();
    m_made.clear();
    m_madeAtFirst.clear();
    m_iconsAtFirst.clear();
    {
        // WM_INITDIALOG arrives inside CreateDialogParamW, after the controls are made, so
        // SizeIcons already finds the sizes this watch collected.
        const IconRoomsWatch watch(m_iconRooms);
        CreateDialogParamW(instance, MAKEINTRESOURCEW(m_templateId), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
    }
    // DialogProc sets m_hWnd and clears it again at WM_NCDESTROY, so a window destroyed during its
    // own initialization counts as not created.
    return m_hWnd != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND owner = m_parent;
    if (!owner) {
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd != this)
            owner = app->OwnerForBox();
    }
    // An owner already disabled, by an outer dialog for instance, is left alone here and so is not
    // enabled too early at the end.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);

    // Remains the result when the loop ends without EndDialog, as on WM_QUIT.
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
        // F1 must be looked at first, because IsDialogMessageW dispatches what it handles; for the
        // same reason such a message must not be dispatched again below.
        if (PreTranslateMessage(message) || IsDialogMessageW(m_hWnd, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    g_running = m_outer;
    // Still true here when WM_QUIT or a failed GetMessageW ended the loop.
    m_running = false;
    m_modal = false;
    // The owner takes the activation back before the dialog goes.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    // Null when the window was destroyed while the loop ran.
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
    // A second call before the loop has ended replaces the result.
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
    // The loop receives messages for every window of the thread, so F1 pressed in another one is
    // left to that window.
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd))
        return false;
    // True without sending anything: F1 with a modifier is swallowed.
    if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU))
        return true;
    CWinApp* app = AfxGetApp();
    const HWND main = app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd ? app->m_pMainWnd->m_hWnd : m_hWnd;
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    return true;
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
    // A minimized owner has no useful rectangle to centre over.
    const bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT area = work;
    if (overOwner)
        GetWindowRect(owner, &area);

    // For example, a dialog 300 wide over an owner from 100 to 900 gets x = 100 + (800 - 300) / 2
    // = 350.
    LONG x = area.left + (area.right - area.left - width) / 2;
    LONG y = area.top + (area.bottom - area.top - height) / 2;
    // Right before left, and bottom before top, so that a dialog too large for the work area keeps
    // its top left corner in view: 1000 wide in 0 to 800, x goes from -100 to -200 and then to 0.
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
        // Icons get their size before FitToTexts records the controls' rectangles. Texts set
        // later, in OnInitDialog, are not measured by this call.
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
        // Set last, since a message handled in between could overwrite it; the system reads it
        // once TRUE is returned.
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
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object yet and get the
    // default handling.
    if (!dialog)
        return FALSE;

    // The last message a window gets. Clearing m_hWnd keeps DoModal and the destructor from
    // destroying the window again, and clearing m_running ends a loop whose window was destroyed
    // directly.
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

    // Becomes false only when Handle returns normally, which tells its result from the guard's
    // own, as both come back as the same type.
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
