#include "desktop/win/FileLockApp.h"

#include "desktop/SetForScope.h"
#include "desktop/win/FileLockDialog.h"

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    const SetForScope<CDialog> mainWindow(m_pMainWnd, &dialog);
    dialog.DoModal();
    // No message loop of the application's own follows.
    return false;
}
