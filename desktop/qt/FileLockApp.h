#pragma once

#include "desktop/qt/WinApp.h"

#include <string>
#include <vector>

// The files a command line hands to the program: every argument after the
// program's name, as a path (none is an option, Qt's own neither); a
// relative one made absolute against the current folder.
std::vector<std::string> FilesFromArguments(int argc, char** argv);

// The program's application object: names its desktop entry and its help
// page with the page's topics, and runs the main dialog, with the files
// handed to the program as its first batch.
class CFileLockApp : public CWinApp
{
public:
    CFileLockApp(int& argc, char** argv);

    // Runs the main dialog modally until it closes; always returns false
    // (no message loop of the application's own follows).
    bool InitInstance() override;

    // The files handed to the program on its command line: the main dialog's
    // first batch (FilesFromArguments).
    std::vector<std::string> m_filesToOpen;
};
