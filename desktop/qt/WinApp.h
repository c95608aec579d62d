#pragma once

#include <QApplication>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>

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

    // F1: opens the help at the topic of the active dialog
    // (HID_BASE_RESOURCE + its template number); "Failed to launch help."
    // when it cannot be opened.
    void OnHelp();

    // Opens a help file at a topic; false when nothing could be opened. By
    // default the page m_pszHelpFilePath at the topic's anchor
    // (m_helpTopics) with the desktop's handler for it (OpenHelpPage);
    // replaceable, for tests.
    using HelpLauncher = std::function<bool(const QString& helpFile, unsigned topic)>;
    HelpLauncher m_helpLauncher;

    QString m_pszExeName;      // the executable's name: the caption of every box
    QString m_pszHelpFilePath; // the help file: the executable's path with ".HLP" for its extension,
                               // unless the program names its own
    // The anchor of each help topic in the help file; a topic without one
    // opens the file at its top.
    std::map<unsigned, QString> m_helpTopics;
    QWidget* m_pMainWnd = nullptr;
};

// The URL that shows a help page at an anchor (none when empty); an empty
// URL when the page is not a file that can be read.
QUrl HelpPageUrl(const QString& page, const QString& anchor);

// Opens a help page at an anchor with the desktop's handler for it (its web
// browser, for a URL with an anchor); false when the page is missing or
// nothing could be started.
bool OpenHelpPage(const QString& page, const QString& anchor);

// The one application object, or nullptr when the QApplication is another.
CWinApp* AfxGetApp();
