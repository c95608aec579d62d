#include "desktop/win/FileLockApp.h"

#include "core/StandardStreams.h"

// The one application object, made before the program's main routine.
CFileLockApp theApp;

// Every argument is a file to open, the main dialog's first batch.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // A closed standard handle must not become a file being locked.
    OpenClosedStandardStreams();
    theApp.m_filesToOpen = FilesFromCommandLine(GetCommandLineW());
    return AfxWinMain(instance);
}
