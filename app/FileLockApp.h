#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// Names derived from the executable's path.
struct AppNames {
    QString exeName;      // file name without folder and extension
    QString appTitle;     // the caption of every box: the executable name
    QString helpFilePath; // full path without its extension, plus ".HLP"
};
AppNames DeriveAppNames(const QString& executablePath);

// The application object: derives the names at construction, runs the main
// dialog in InitInstance and answers the help command.
class CFileLockApp : public QApplication
{
    Q_OBJECT
public:
    CFileLockApp(int& argc, char** argv);

    // Runs the main dialog modally until it closes; always returns false
    // (no message loop of the application's own follows).
    bool InitInstance();

    // F1: asks the help viewer for the topic of the active dialog
    // (HID_BASE_RESOURCE + its template number); "Failed to launch help."
    // when the viewer cannot be started.
    void OnHelp();

    // Starts the help viewer for a topic of a help file; false when nothing
    // could be started. Replaceable, for tests.
    using HelpLauncher = std::function<bool(const QString& helpFile, unsigned topic)>;
    HelpLauncher m_helpLauncher;

    QString m_pszExeName;
    QString m_pszAppName;
    QString m_pszHelpFilePath;
    QWidget* m_pMainWnd = nullptr;
};

// The one application object, or nullptr when the QApplication is another.
CFileLockApp* AfxGetApp();
