#pragma once

#include "desktop/qt/WinApp.h"

// The program's application object: names its desktop entry and its help
// page with the page's topics, and runs the main dialog.
class CFileLockApp : public CWinApp
{
public:
    CFileLockApp(int& argc, char** argv);

    // Runs the main dialog modally until it closes; always returns false
    // (no message loop of the application's own follows).
    bool InitInstance() override;
};
