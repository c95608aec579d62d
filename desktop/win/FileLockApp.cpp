#include "desktop/win/FileLockApp.h"

#include "core/win/Utf16.h"
#include "desktop/SetForScope.h"
#include "desktop/win/FileLockDialog.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The full path of a path, or the path as given when it has none.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD needed =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (needed == 0)
            return path;
        if (needed < full.size()) {
            full.resize(needed);
            return full;
        }
        full.resize(needed); // too small: needed counts the terminating zero
    }
}

} // namespace

std::vector<std::string> FilesFromCommandLine(const wchar_t* commandLine)
{
    std::vector<std::string> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return files;
    for (int i = 1; i < count; ++i)
        files.push_back(Narrow(FullPath(arguments[i])));
    LocalFree(arguments);
    return files;
}

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    if (!m_filesToOpen.empty())
        dialog.HandFiles(m_filesToOpen);
    const SetForScope<CDialog> mainWindow(m_pMainWnd, &dialog);
    dialog.DoModal();
    // No message loop of the application's own follows.
    return false;
}
