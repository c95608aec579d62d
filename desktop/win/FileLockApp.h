#pragma once

#include "desktop/win/WinApp.h"

#include <string>
#include <vector>

// The files a command line (as GetCommandLineW gives it) hands to the
// program: every argument after the program's name, split as
// CommandLineToArgvW splits it, and made a full path as the file layer makes
// it (GetFullPathNameW, against the current folder).
std::vector<std::string> FilesFromCommandLine(const wchar_t* commandLine);

// The program's application object: its start-up runs the main dialog as the
// main window, with the files handed to the program as its first batch; when
// the dialog closes, the program ends.
class CFileLockApp : public CWinApp
{
public:
    bool InitInstance() override;

    // The files handed to the program on its command line (FilesFromCommandLine).
    std::vector<std::string> m_filesToOpen;
};
