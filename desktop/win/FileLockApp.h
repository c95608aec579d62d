#pragma once

#include "desktop/win/WinApp.h"

// The program's application object: its start-up runs the main dialog as the
// main window; when the dialog closes, the program ends.
class CFileLockApp : public CWinApp
{
public:
    bool InitInstance() override;
};
