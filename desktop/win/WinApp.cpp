#include "desktop/win/WinApp.h"

#include "core/Utf16.h"
#include "desktop/AppNames.h"
#include "desktop/HelpTopics.h"
#include "desktop/MainDialog.h"
#include "desktop/win/Dialog.h"
#include "desktop/win/HelpLauncher.h"
#include "desktop/win/MessageBox.h"

#include <commctrl.h>

#include <vector>

namespace {

CWinApp* g_app = nullptr;

// The executable's full path, however long.
std::wstring ExecutablePath(HINSTANCE instance)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(instance, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring Wide(const std::string& utf8)
{
    return Widen(utf8).value_or(std::wstring());
}

} // namespace

CWinApp::CWinApp()
    : m_helpLauncher(OpenHelpPage)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::InitApplication(HINSTANCE instance)
{
    m_hInstance = instance;
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    const AppNames names = DeriveAppNames(Narrow(ExecutablePath(instance)), kWindowsFolderSeparators);
    m_pszExeName = Wide(names.exeName);
    // The help page stands beside the program.
    m_pszHelpFilePath = Wide(names.folder + "help\\" + std::string(kHelpPageName));

    // The common controls 6 of the manifest draw the dialogs' controls; the
    // tooltip of the main dialog's line of files is one of the bar classes.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
}

void CWinApp::OnHelp()
{
    // The topic of the dialog the user is in.
    const CDialog* dialog = CDialog::RunningDialog();
    if (!dialog)
        dialog = m_pMainWnd;
    ::OnHelp(ApplicationPort(), Narrow(m_pszHelpFilePath), dialog ? dialog->GetTemplateId() : 0);
}

DesktopPort ApplicationPort()
{
    DesktopPort port;
    port.showBox = [](std::string_view text) { AfxMessageBox(text, MB_OK); };
    port.openHelp = [](std::string_view page, std::string_view anchor) {
        const CWinApp* app = AfxGetApp();
        return app && app->m_helpLauncher && app->m_helpLauncher(Wide(std::string(page)), anchor);
    };
    return port;
}

HWND CWinApp::OwnerForBox() const
{
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
        return nullptr;
    return GetLastActivePopup(m_pMainWnd->m_hWnd);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

int AfxWinMain(HINSTANCE instance)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->InitApplication(instance);
    // Without a loop of the application's own, the program ends here.
    app->InitInstance();
    return 0;
}
