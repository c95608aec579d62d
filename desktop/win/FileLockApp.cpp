#include "desktop/win/FileLockApp.h"

#include "desktop/win/FileLockDialog.h"

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of the application's own follows.
    return false;
}
