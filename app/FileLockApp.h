#pragma once

#include "framework/WinApp.h"

// The program's application object: runs the main dialog.
class CFileLockApp : public CWinApp
{
public:
    CFileLockApp(int& argc, char** argv);

    // Runs the main dialog modally until it closes; always returns false
    // (no message loop of the application's own follows).
    bool InitInstance() override;
};
