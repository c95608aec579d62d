#pragma once

#include "desktop/DesktopPort.h"

#include <QApplication>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class CHelpWindow;

// Shows a help page at an anchor in the application's help window; false
// when the page is missing or cannot be read.
bool OpenHelpPage(const QString& page, const QString& anchor);

// The application object's generic part: derives the names from the
// executable at construction, keeps the main window and answers the help
// command. The program's own application object derives from it and makes
// its main dialog in InitInstance.
class CWinApp : public QApplication
{
    Q_OBJECT
public:
    CWinApp(int& argc, char** argv);
    ~CWinApp() override;

    // The program's start-up: runs the main window; returns whether a message
    // loop of the application's own should follow.
    virtual bool InitInstance() = 0;

    // F1: opens the help page m_pszHelpFilePath at the topic of the active
    // dialog (the shared OnHelp, desktop/MainDialog.h).
    void OnHelp();

    // Opens a help page at an anchor (empty: its start); false when nothing
    // could be opened. By default the help window (OpenHelpPage);
    // replaceable, for tests.
    using HelpLauncher = std::function<bool(const QString& page, const QString& anchor)>;
    HelpLauncher m_helpLauncher = OpenHelpPage;

    QString m_pszExeName;      // the executable's name: the caption of every box
    QString m_pszHelpFilePath; // the help page, which the program names
    QWidget* m_pMainWnd = nullptr;

    // The one help window, made at the first F1 and kept (hidden when
    // closed) until the program ends; nullptr before.
    CHelpWindow* HelpWindow() const { return m_helpWindow.get(); }
    CHelpWindow& EnsureHelpWindow();

private:
    std::unique_ptr<CHelpWindow> m_helpWindow;
};

// The application's part of the desktop port (desktop/DesktopPort.h): its
// boxes (AfxMessageBox) and its help launcher; a dialog adds its own.
DesktopPort ApplicationPort();

// The URL that shows a help page at an anchor (none when empty); an empty
// URL when the page is not a file that can be read.
QUrl HelpPageUrl(const QString& page, const QString& anchor);

// The one application object, or nullptr when the QApplication is another.
CWinApp* AfxGetApp();
