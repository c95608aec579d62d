#include "desktop/win/WinApp.h"

#include "core/win/Utf16.h"
#include "desktop/AppNames.h"
#include "desktop/DesktopMessages.h"
#include "desktop/HelpTopics.h"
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
    // The help file is the page beside the program, not a .HLP file of the
    // help engine that Windows no longer has.
    m_pszHelpFilePath = Wide(names.folder + "help\\" + std::string(kHelpPageName));

    // The common controls 6 of the manifest draw the dialogs' controls.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

void CWinApp::OnHelp()
{
    // The topic of the dialog the user is in.
    const CDialog* dialog = CDialog::RunningDialog();
    if (!dialog)
        dialog = m_pMainWnd;
    const std::string_view topic = dialog ? HelpTopicAnchor(dialog->GetTemplateId()) : std::string_view();

    if (!m_helpLauncher || !m_helpLauncher(m_pszHelpFilePath, topic))
        AfxMessageBox(DesktopMessages::kFailedToLaunchHelp);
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
