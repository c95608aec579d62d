#include "desktop/qt/FileLockApp.h"

#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    // Every argument is a file to open: none of Qt's own options (-style,
    // -reverse, -qwindowgeometry...) may change what the program shows, so
    // Qt is handed the program's name alone.
    std::vector<std::string> files = FilesFromArguments(argc, argv);
    int programOnly = argc > 0 ? 1 : 0;
    CFileLockApp app(programOnly, argv);
    app.m_filesToOpen = std::move(files);
    app.InitInstance();
    return 0;
}
