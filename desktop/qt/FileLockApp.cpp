#include "desktop/qt/FileLockApp.h"

#include "desktop/qt/FileLockDialog.h"
#include "res/resource.h"

#include <QDir>

// The icon and the other resources live in the static library of the
// dialogs; pull them in.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

// The help page, installed under the data folder beside the program's
// folder (res/CMakeLists.txt), and so also found in the build tree.
const char* const kHelpPage = "/../share/doc/quorvel/help/quorvel.html";

// The desktop entry's name without ".desktop": docks and task bars match the
// window to the entry by it.
const char* const kDesktopFileName = "example.tarnwell.quorvel";

CFileLockApp::CFileLockApp(int& argc, char** argv)
    : CWinApp(argc, argv)
{
    InitResources();
    setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    m_pszHelpFilePath = QDir::cleanPath(applicationDirPath() + QLatin1String(kHelpPage));
    // One section of the page for each dialog.
    m_helpTopics = {
        {HID_BASE_RESOURCE + IDD_MAIN, QStringLiteral("main-dialog")},
        {HID_BASE_RESOURCE + IDD_ABOUT, QStringLiteral("about-box")},
    };
}

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    m_pMainWnd = &dialog;
    dialog.exec();
    m_pMainWnd = nullptr;
    return false;
}
