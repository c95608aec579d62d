#include "desktop/win/FileLockApp.h"

// The one application object, made before the program's main routine.
CFileLockApp theApp;

// The program takes no arguments.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return AfxWinMain(instance);
}
