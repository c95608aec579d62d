#pragma once

#include <string_view>

// Shows a message box by the program's convention and returns the number of
// the button that closed it: the application title as caption, the most
// recently active window of the main window as owner (the box is modal to
// it), and the icon rule (ApplyIconRule, desktop/FailureReport.h). text is
// UTF-8; style holds the Windows message-box flags.
int AfxMessageBox(std::string_view text, unsigned style = 0);
