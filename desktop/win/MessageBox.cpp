/*
 * Wraps MessageBoxW, taking the owner window and the caption from the application object.
 */
#include "desktop/win/MessageBox.h"

#include "desktop/FailureReport.h"
#include "desktop/win/Text.h"
#include "desktop/win/WinApp.h"

#include <windows.h>

int AfxMessageBox(std::string_view text, unsigned style)
{
    CWinApp* app = AfxGetApp();
    // While no application object exists, the box has no owner.
    const HWND owner = app ? app->OwnerForBox() : nullptr;
    const wchar_t* caption = app ? app->m_pszExeName.c_str() : L"";
    return MessageBoxW(owner, WideFromUtf8(text).c_str(), caption, ApplyIconRule(style));
}
