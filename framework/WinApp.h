#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// Help topics are this plus the number of the active dialog's template.
inline constexpr unsigned HID_BASE_RESOURCE = 0x20000;

// The application object's generic part: derives the names from the
// executable at construction, keeps the main window and answers the help
// command. The program's own application object derives from it and makes
// its main dialog in InitInstance.
class CWinApp : public QApplication
{
    Q_OBJECT
public:
    CWinApp(int& argc, char** argv);

    // The program's start-up: runs the main window; returns whether a message
    // loop of the application's own should follow.
    virtual bool InitInstance() = 0;

    // F1: asks the help viewer for the topic of the active dialog
    // (HID_BASE_RESOURCE + its template number); "Failed to launch help."
    // when the viewer cannot be started.
    void OnHelp();

    // Starts the help viewer for a topic of a help file; false when nothing
    // could be started. By default the desktop's handler for the file;
    // replaceable, for tests.
    using HelpLauncher = std::function<bool(const QString& helpFile, unsigned topic)>;
    HelpLauncher m_helpLauncher;

    QString m_pszExeName;      // the executable's name: the caption of every box
    QString m_pszHelpFilePath; // the executable's path with ".HLP" for its extension
    QWidget* m_pMainWnd = nullptr;
};

// The one application object, or nullptr when the QApplication is another.
CWinApp* AfxGetApp();
