#pragma once

#include "desktop/win/Dialog.h"

// The About box (IDD_ABOUT): the program's name, version and a few lines on
// its use, closed by OK, Enter, Escape or its close box. When it runs, the
// application's main window owns it.
class CAboutBox : public CDialog
{
public:
    CAboutBox();
};
