#pragma once

// Keeps the chosen files out of the desktop's list of recently used files
// (recently-used.xbel, which every GTK program reads for its "Recent"). The
// GTK chooser, which Qt's gtk3 platform theme opens, adds each picked file
// there itself and cannot be told not to from a Qt program; so the program
// takes them out again.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// $XDG_DATA_HOME/recently-used.xbel, or ~/.local/share/recently-used.xbel
// when that is unset or not an absolute path.
QString RecentlyUsedListPath();

// Takes the entries (<bookmark> elements) for the given files out of the
// list at listPath and leaves every other byte as it was. The new list is
// written to a file beside it with the list's permissions, then renamed over
// it, so that a reader sees the old list or the new one. False when the list
// cannot be read as one or written; true also when there was nothing to take
// out (no list, or none of the files in it).
bool ForgetRecentFiles(const QString& listPath, const QStringList& paths);

// Takes the chosen files out of the list at once, and again each time the
// list changes in the next few seconds: GTK writes its additions a quarter
// of a second after the chooser closes, from the event loop, and would put
// back entries taken out before that.
class RecentFilesKeeper : public QObject
{
    Q_OBJECT

public:
    explicit RecentFilesKeeper(QObject* parent = nullptr);
    ~RecentFilesKeeper() override;

    void Forget(const QStringList& paths);

    // How long after a choice the list is watched.
    static constexpr int kWatchMilliseconds = 5000;

private:
    void Clean();
    void Watch();
    void StopWatching();

    QStringList m_paths;
    QString m_listPath;
    QFileSystemWatcher m_watcher;
    QTimer m_window;
    QElapsedTimer m_since; // since the last choice
};
