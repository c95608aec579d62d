#pragma once

#include "desktop/DesktopPort.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

class CDialog;

// The application's Help command, which F1 sends to the main window.
inline constexpr WORD ID_HELP = 0xE146;

// The application object's generic part: at start-up it sets the error mode
// and derives the names from the executable; it keeps the main window,
// answers the Help command and shows every message box by the program's
// convention. The program's own application object derives from it and
// runs its main dialog in InitInstance. Exactly one exists at a time.
class CWinApp
{
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start-up before InitInstance: critical errors and missing files reach
    // the program as error results, not as system boxes; the names come
    // from the executable's path; the controls' classes are registered.
    void InitApplication(HINSTANCE instance);

    // The program's start-up: runs the main window; returns whether a message
    // loop of the application's own should follow.
    virtual bool InitInstance() = 0;

    // F1: opens the help page m_pszHelpFilePath at the topic of the dialog
    // the user is in (the shared OnHelp, desktop/MainDialog.h).
    void OnHelp();

    // Opens the help page at a topic (an anchor of the page, empty for its
    // start); false when nothing could be opened. By default the shell's
    // handler for web pages; replaceable, for tests.
    using HelpLauncher = std::function<bool(const std::wstring& page, std::string_view topic)>;
    HelpLauncher m_helpLauncher;

    // The window that owns every box: the most recently active window of the
    // main window, or none.
    HWND OwnerForBox() const;

    HINSTANCE m_hInstance = nullptr;
    std::wstring m_pszExeName;      // the executable's name: the caption of every box
    std::wstring m_pszHelpFilePath; // the help page: help\quorvel.html in the executable's folder
    CDialog* m_pMainWnd = nullptr;
};

// The one application object, or nullptr.
CWinApp* AfxGetApp();

// The application's part of the desktop port (desktop/DesktopPort.h): its
// boxes (AfxMessageBox) and its help launcher; a dialog adds its own.
DesktopPort ApplicationPort();

// The program's start-up and end: the application object's InitApplication,
// then InitInstance; returns the process's exit status.
int AfxWinMain(HINSTANCE instance);
