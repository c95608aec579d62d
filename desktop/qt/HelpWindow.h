#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;

// The help page in a window of the program's own, so that F1 needs no web
// browser and keeps the dialog's section. It is not modal: it stays beside
// the dialogs, usable while one of them waits for the user. Links within
// the page move within it; links to other sites go to the desktop's
// browser. Escape or Ctrl+W closes it (it is hidden, and kept for the next
// F1), and the window it was opened from is active again. It stands outside
// the program's window group, so that it comes above the main dialog when
// the user activates it (WindowGroup.h).
class CHelpWindow : public QWidget
{
    Q_OBJECT
public:
    CHelpWindow();

    // Shows the page at the URL (its fragment: the section), brings the
    // window to the front.
    void ShowPage(const QUrl& url);

    QTextBrowser* Browser() const { return m_browser; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QTextBrowser* m_browser;
    // The window that was active when the page was asked for: it gets the
    // focus back when the help window closes while active.
    QPointer<QWidget> m_returnTo;
};
