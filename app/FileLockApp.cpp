#include "app/FileLockApp.h"

#include "ui/FileLockDialog.h"

// The icon and the other resources live in the static library of the
// dialogs; pull them in.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

CFileLockApp::CFileLockApp(int& argc, char** argv)
    : CWinApp(argc, argv)
{
    InitResources();
}

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    m_pMainWnd = &dialog;
    dialog.exec();
    m_pMainWnd = nullptr;
    return false;
}
