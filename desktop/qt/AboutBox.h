#pragma once

#include "desktop/qt/Dialog.h"

// The About box: names the program and its version and says how to use it.
class CAboutBox : public CDialog
{
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
};
