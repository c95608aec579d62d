#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;

// The help page in a window of the program's own, so that F1 needs no web
// browser and keeps the dialog's section. It is not modal: it stays beside
// the dialogs, usable while one of them waits for the user. Links within
// the page move within it; links to other sites go to the desktop's
// browser. Escape or Ctrl+W closes it (it is hidden, and kept for the next
// F1).
class CHelpWindow : public QWidget
{
    Q_OBJECT
public:
    CHelpWindow();

    // Shows the page at the URL (its fragment: the section), brings the
    // window to the front.
    void ShowPage(const QUrl& url);

    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
