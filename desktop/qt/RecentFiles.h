#pragma once

// Keeps the chosen files and the files handed to the program out of the
// desktop's list of recently used files (recently-used.xbel, which every GTK
// program reads for its "Recent"). The GTK chooser, which Qt's gtk3 platform
// theme opens, adds each picked file there itself and cannot be told not to
// from a Qt program, and a file manager adds the files it opens with the
// program (Thunar under its own name); so the program takes them out again,
// whichever program's entries they are.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

// $XDG_DATA_HOME/recently-used.xbel, or ~/.local/share/recently-used.xbel
// when that is unset or not an absolute path.
QString RecentlyUsedListPath();

// Takes the entries (<bookmark> elements) for the given files (paths as the
// core takes them: bytes) out of the list at listPath and leaves every other
// byte as it was; an entry's file URI may name the host "localhost". Other
// programs write the list at any time, and no lock guards it (GLib takes
// none): the list is read, the new one written beside it (with the list's
// mode and owner) and swapped in with the list in one step (renameat2
// RENAME_EXCHANGE), after which the list that was swapped out is checked to
// be the one read; when another program replaced the list meanwhile, its list
// is swapped back and the whole is done again from its list, so that none of
// its entries is lost. A list with more than one hard link is rewritten in
// place instead, so that every name keeps naming it: the new text padded with
// blanks to the old length (still well-formed) in one write, then cut to its
// length. A list that is a symbolic link is rewritten where it points. False
// when the list cannot be read as one, cannot be written, or kept changing;
// true also when there was nothing to take out (no list, or none of the
// files in it).
bool ForgetRecentFiles(const QString& listPath, const std::vector<std::string>& paths);
bool ForgetRecentFiles(const QString& listPath, const QStringList& paths);

// Takes the files out of the list at once, and again each time the list
// changes in the next few seconds: GTK writes its additions a quarter of a
// second after the chooser closes, from the event loop, and would put back
// entries taken out before that.
class RecentFilesKeeper : public QObject
{
    Q_OBJECT

public:
    explicit RecentFilesKeeper(QObject* parent = nullptr);
    ~RecentFilesKeeper() override;

    void Forget(const std::vector<std::string>& paths);

    // How long after a choice the list is watched.
    static constexpr int kWatchMilliseconds = 5000;

private:
    void Clean();
    void Watch();
    void StopWatching();

    std::vector<std::string> m_paths;
    QString m_listPath;
    QFileSystemWatcher m_watcher;
    QTimer m_window;
    QElapsedTimer m_since; // since the last choice
};
