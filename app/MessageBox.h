#pragma once

#include <QString>

// Message-box styles: the button set in the low 4 bits, the icon in bits 4
// to 7, the modality above.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONSTOP = 0x10,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONMASK = 0xF0,
    MB_APPLMODAL = 0x0,
    MB_SYSTEMMODAL = 0x1000,
};

// Numbers of the buttons that close a box.
enum : int { IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The icon rule: a style without an icon gets the exclamation icon when its
// button set is OK, OK/Cancel, Yes/No/Cancel or Yes/No; every other style is
// returned unchanged.
unsigned ApplyIconRule(unsigned style);

// Shows a box by the program's convention: the application title as caption
// (QCoreApplication::applicationName()), modal to the active modal window
// (the main dialog, or the window it opened), the icon rule applied; a
// system-modal box also stays above all other windows. Returns the number of
// the button that closed it (IDOK, IDCANCEL, IDYES...).
int AfxMessageBox(const QString& text, unsigned style = MB_OK, unsigned helpContext = 0);
