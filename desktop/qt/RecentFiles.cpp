#include "desktop/qt/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>
#include <utility>
#include <vector>

QString RecentlyUsedListPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/recently-used.xbel");
}

namespace {

// The file a bookmark's href names, in the form the chooser gives paths;
// empty for anything but a local file.
QString LocalFileOf(const QString& href)
{
    const QUrl url(href);
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

// The ranges of text to take out: each bookmark of the files, with the
// blank run before it (its line's indent and the line break before), so
// that the lines around it stay as they were. Nothing when the text is no
// well-formed XML.
std::optional<std::vector<std::pair<qint64, qint64>>> RangesToRemove(const QString& text,
                                                                     const QSet<QString>& files)
{
    std::vector<std::pair<qint64, qint64>> ranges;
    QXmlStreamReader reader(text);
    qint64 lastEnd = 0;      // where the token before this one ended
    qint64 lastSolidEnd = 0; // where the last token other than blanks ended
    qint64 removeFrom = -1;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && removeFrom < 0 && reader.name() == QLatin1String("bookmark")
                && files.contains(LocalFileOf(reader.attributes().value(QLatin1String("href")).toString())))
                removeFrom = lastSolidEnd;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (depth == 1 && removeFrom >= 0) {
                ranges.emplace_back(removeFrom, reader.characterOffset());
                removeFrom = -1;
            }
        }
        lastEnd = reader.characterOffset();
        if (!(token == QXmlStreamReader::Characters && reader.isWhitespace()))
            lastSolidEnd = lastEnd;
    }
    if (reader.hasError())
        return std::nullopt;
    return ranges;
}

} // namespace

bool ForgetRecentFiles(const QString& listPath, const QStringList& paths)
{
    QFile list(listPath);
    if (!list.exists())
        return true;
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = list.readAll();
    list.close();

    QSet<QString> files;
    for (const QString& path : paths)
        files.insert(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString text = QString::fromUtf8(bytes);
    // Text that does not come back as the same bytes is left alone.
    if (text.toUtf8() != bytes)
        return false;
    const auto ranges = RangesToRemove(text, files);
    if (!ranges)
        return false;
    if (ranges->empty())
        return true;

    QString kept;
    qint64 from = 0;
    for (const auto& [start, end] : *ranges) {
        kept += QStringView(text).mid(from, start - from);
        from = end;
    }
    kept += QStringView(text).mid(from);

    QSaveFile saver(listPath);
    if (!saver.open(QIODevice::WriteOnly))
        return false;
    saver.setPermissions(QFile::permissions(listPath));
    saver.write(kept.toUtf8());
    return saver.commit();
}

RecentFilesKeeper::RecentFilesKeeper(QObject* parent)
    : QObject(parent)
{
    m_window.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, [this] {
        Clean();
        // A batch that kept the event loop waiting leaves GTK's write due at
        // the same time as this one: the watch goes on a little while.
        const qint64 late = m_since.elapsed() - kWatchMilliseconds;
        if (late > 500) {
            m_since.restart();
            m_window.start(1000);
            return;
        }
        StopWatching();
    });
    // GTK replaces the list by renaming a new file over it: the folder's
    // change says so, the file's watch goes with the old file.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { Clean(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { Clean(); });
}

RecentFilesKeeper::~RecentFilesKeeper()
{
    if (!m_paths.isEmpty())
        Clean();
}

void RecentFilesKeeper::Forget(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_listPath = RecentlyUsedListPath();
    m_paths += paths;
    Clean();
    Watch();
    m_since.start();
    m_window.start(kWatchMilliseconds);
}

void RecentFilesKeeper::Clean()
{
    if (!m_paths.isEmpty())
        ForgetRecentFiles(m_listPath, m_paths);
    Watch();
}

void RecentFilesKeeper::Watch()
{
    if (m_paths.isEmpty())
        return;
    const QString folder = QFileInfo(m_listPath).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_listPath) && QFileInfo::exists(m_listPath))
        m_watcher.addPath(m_listPath);
}

void RecentFilesKeeper::StopWatching()
{
    m_paths.clear();
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
}
