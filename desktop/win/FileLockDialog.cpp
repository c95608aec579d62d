#include "desktop/win/FileLockDialog.h"

#include "core/AnsiKey.h"
#include "core/Utf16.h"
#include "desktop/AppNames.h"
#include "desktop/win/AboutBox.h"
#include "desktop/win/Settings.h"
#include "desktop/win/Text.h"
#include "desktop/win/WinApp.h"
#include "res/resource.h"

#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Posted to the dialog for the next step of a folder's count.
constexpr UINT kCountStepMessage = WM_APP + 1;

HINSTANCE Instance()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : GetModuleHandleW(nullptr);
}

HICON LoadProgramIcon(int widthMetric, int heightMetric)
{
    return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                         LR_DEFAULTCOLOR | LR_SHARED));
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

CFileLockDialog::CFileLockDialog(HWND parent)
    : CDialog(IDD_MAIN, parent)
    , MainDialogModel(MakePort())
{
    // Shared resource icons: the dialog never releases them.
    m_hIcon = LoadProgramIcon(SM_CXICON, SM_CYICON);
    m_hSmallIcon = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON);
}

BOOL CFileLockDialog::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About entry at the end of the system menu.
    if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
        const wchar_t* text = nullptr;
        const int length = LoadStringW(Instance(), IDS_ABOUT_MENU, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0) {
            const std::wstring about(text, static_cast<std::size_t>(length));
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, IDM_ABOUT, about.c_str());
        }
    }

    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));

    // Every character of the key shows as an asterisk (the controls' current
    // look would show a dot).
    const HWND key = GetDlgItem(IDC_KEY);
    SendMessageW(key, EM_SETPASSWORDCHAR, L'*', 0);

    const std::wstring defaultKey = ReadDefaultKey();
    OpenKeyField([&] { SetWindowTextW(key, defaultKey.c_str()); });

    // The line's tooltip, its text set with the line's; as wide as a screen,
    // so that it takes one path a line.
    const HWND line = GetDlgItem(IDC_HANDED_FILES);
    m_handedFilesTip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, Instance(), nullptr);
    if (m_handedFilesTip) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(line);
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(m_handedFilesTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(m_handedFilesTip, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
    }
    DragAcceptFiles(m_hWnd, TRUE);
    if (!HandedFiles().empty() || FoldersHanded()) {
        ShowHandedFiles();
        // A folder handed before the window was made is counted on from here.
        OnCountStep();
    }

    // The first enabled tab stop takes the focus: Encrypt, else Exit.
    return TRUE;
}

DesktopPort CFileLockDialog::MakePort()
{
    DesktopPort port = ApplicationPort();
    port.chooseFiles = [this] { return m_chooseFiles(m_hWnd); };
    port.readKeyField = [this] { return AnsiKeyBytes(WindowText(GetDlgItem(IDC_KEY))); };
    port.endDialog = [this] { EndDialog(IDCANCEL); };
    port.openAboutBox = [] {
        CAboutBox about;
        about.DoModal();
    };
    port.showHandedFiles = [this](std::string_view text, std::string_view fullList) {
        // Before the window is made there is no line yet: OnInitDialog shows it.
        const HWND line = GetDlgItem(IDC_HANDED_FILES);
        if (!line)
            return;
        SetWindowTextW(line, WideFromUtf8(text).c_str());
        if (m_handedFilesTip) {
            std::wstring tip = WideFromUtf8(fullList);
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = m_hWnd;
            tool.uId = reinterpret_cast<UINT_PTR>(line);
            tool.lpszText = tip.data();
            SendMessageW(m_handedFilesTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        ShowWindow(line, text.empty() ? SW_HIDE : SW_SHOWNA);
    };
    port.folderSeparators = kWindowsFolderSeparators;
    port.enableEncrypt = [this](bool enabled) { EnableWindow(GetDlgItem(IDC_ENCRYPT), enabled); };
    // The count of a folder's videos goes on from the message loop, a step at
    // a time, also under a box; before the window is made, OnInitDialog takes
    // it on.
    port.scheduleCountStep = [this] {
        if (m_hWnd)
            PostMessageW(m_hWnd, kCountStepMessage, 0, 0);
    };
    return port;
}

bool CFileLockDialog::OnSysCommand(WPARAM id)
{
    // Only the low 16 bits carry the command.
    return MainDialogModel::OnSysCommand(static_cast<unsigned>(id & 0xFFFF));
}

bool CFileLockDialog::OnPaint()
{
    if (!IsIconic(m_hWnd))
        return false;
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const POINT at = MinimisedIconPosition(client, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    DrawIcon(dc, at.x, at.y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

void CFileLockDialog::OnDropFiles(HDROP drop)
{
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        if (!path.empty())
            paths.push_back(Narrow(path));
    }
    DragFinish(drop);
    if (!paths.empty())
        HandFiles(std::move(paths));
}

bool CFileLockDialog::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case IDC_ENCRYPT:
        if (code != BN_CLICKED)
            return false;
        OnEncrypt();
        return true;
    case IDC_DECRYPT:
        if (code != BN_CLICKED)
            return false;
        OnDecrypt();
        return true;
    case IDC_HELPBTN:
        if (code != BN_CLICKED)
            return false;
        OnHelpButton();
        return true;
    case IDC_KEY:
        if (code != EN_CHANGE)
            return false;
        OnChangeKey();
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

bool CFileLockDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result)
{
    switch (message) {
    case WM_ENDSESSION:
        // The system may end the program at any moment once this returns:
        // a batch opens no further file. This comes only between two chunks
        // of files (a batch takes messages only in its boxes), so none is
        // open now.
        if (wParam)
            EndProgram();
        result = 0;
        return true;
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam);
    case WM_PAINT:
        return OnPaint();
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        result = 0;
        return true;
    case kCountStepMessage:
        OnCountStep();
        result = 0;
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<INT_PTR>(m_hIcon);
        return true;
    default:
        return false;
    }
}

POINT MinimisedIconPosition(const RECT& client, int iconWidth, int iconHeight)
{
    // Integer division truncates toward zero: -1 / 2 is 0.
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    return {(width - iconWidth + 1) / 2, (height - iconHeight + 1) / 2};
}
