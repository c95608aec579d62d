#include "desktop/win/FileLockApp.h"

#include "core/FilePath.h"
#include "core/Utf16.h"
#include "desktop/AtScopeExit.h"
#include "desktop/win/FileLockDialog.h"

#include <shellapi.h>

#include <string>
#include <vector>

std::vector<std::string> FilesFromCommandLine(const wchar_t* commandLine)
{
    std::vector<std::string> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return files;
    for (int i = 1; i < count; ++i)
        // Made full as the file layer makes a name full: as typed, so that
        // "clip.mp4." stays that file.
        files.push_back(Narrow(LiteralFullPath(arguments[i]).value_or(arguments[i])));
    LocalFree(arguments);
    return files;
}

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    if (!m_filesToOpen.empty())
        dialog.HandFiles(m_filesToOpen);
    m_pMainWnd = &dialog;
    const AtScopeExit mainWindowGoes([this] { m_pMainWnd = nullptr; });
    // What an interrupted batch left is put right before the dialog takes
    // any command, and said in one box.
    dialog.MendAtStart();
    dialog.DoModal();
    // No message loop of the application's own follows.
    return false;
}
