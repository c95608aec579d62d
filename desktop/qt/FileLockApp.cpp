#include "desktop/qt/FileLockApp.h"

#include "desktop/AtScopeExit.h"
#include "desktop/HelpTopics.h"
#include "desktop/qt/FileLockDialog.h"
#include "desktop/qt/SignalsReach.h"

#include <QDir>
#include <QTimer>

#include <filesystem>
#include <system_error>

// The icon and the other resources live in the static library of the
// dialogs; pull them in.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

// The help page's folder, installed under the data folder beside the
// program's folder (res/CMakeLists.txt), and so also found in the build tree.
const char* const kHelpFolder = "/../share/quorvel/help/";

// The desktop entry's name without ".desktop": docks and task bars match the
// window to the entry by it.
const char* const kDesktopFileName = "example.tarnwell.quorvel";

CFileLockApp::CFileLockApp(int& argc, char** argv)
    : CWinApp(argc, argv)
{
    InitResources();
    setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    m_pszHelpFilePath = QDir::cleanPath(applicationDirPath() + QLatin1String(kHelpFolder)
                                        + QLatin1String(kHelpPageName.data(), kHelpPageName.size()));
}

std::vector<std::string> FilesFromArguments(int argc, char** argv)
{
    std::vector<std::string> files;
    std::error_code failed;
    const std::filesystem::path current = std::filesystem::current_path(failed);
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        // Without a current folder a relative path stays as it was given,
        // and the batch names it when it cannot be found.
        if (path.is_absolute() || failed || path.empty())
            files.emplace_back(argv[i]);
        else
            files.push_back((current / path).string());
    }
    return files;
}

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    if (!m_filesToOpen.empty())
        dialog.HandFilesOpened(m_filesToOpen);
    m_pMainWnd = &dialog;
    const AtScopeExit mainWindowGoes([this] { m_pMainWnd = nullptr; });
    const SignalsReachDialog signalsReach(dialog);
    // What an interrupted batch left is put right before any command, and
    // said once the dialog shows.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.MendAtStart(); });
    dialog.exec();
    return false;
}
