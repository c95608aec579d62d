#include "desktop/qt/RecentFiles.h"

#include "desktop/qt/LocalNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_set>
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

// Whether the path is absolute and has no "//", "/./" or "dir/..", nor a
// "/" at its end: as nearly every path a chooser gives is.
bool IsClean(std::string_view path)
{
    if (path.empty() || path.front() != '/' || (path.size() > 1 && path.back() == '/'))
        return false;
    for (std::size_t slash = 0; slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        const std::string_view rest = path.substr(slash + 1);
        const std::string_view part = rest.substr(0, rest.find('/'));
        if ((part.empty() && !rest.empty()) || part == "." || part == "..")
            return false;
    }
    return true;
}

// A path with "//", "/./" and "dir/.." taken out, as bytes.
std::string CleanPath(const std::string& path)
{
    // A batch hands over thousands of paths: those already clean, as they are.
    if (IsClean(path))
        return path;
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(from, end - from);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = end + 1;
    }
    std::string clean;
    for (const std::string& part : parts)
        clean += '/' + part;
    return clean.empty() ? std::string("/") : clean;
}

// The file a bookmark's href names, as bytes; empty for anything but a
// local file.
std::string LocalFileOf(const QString& href)
{
    const std::optional<std::string> path = LocalPathOfUri(href.toUtf8().toStdString());
    return path ? CleanPath(*path) : std::string();
}

// The ranges of text to take out: each bookmark of the files, with the
// blank run before it (its line's indent and the line break before), so
// that the lines around it stay as they were. Nothing when the text is no
// well-formed XML.
std::optional<std::vector<std::pair<qint64, qint64>>>
RangesToRemove(const QString& text, const std::unordered_set<std::string>& files)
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
                && files.count(LocalFileOf(reader.attributes().value(QLatin1String("href")).toString())))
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

// The list's new text without the files' entries; the same text when there
// are none; nothing when it cannot be read as a list.
std::optional<QByteArray> WithoutFiles(const QByteArray& bytes, const std::unordered_set<std::string>& files)
{
    const QString text = QString::fromUtf8(bytes);
    // Text that does not come back as the same bytes is left alone.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    const auto ranges = RangesToRemove(text, files);
    if (!ranges)
        return std::nullopt;
    if (ranges->empty())
        return bytes;
    QString kept;
    qint64 from = 0;
    for (const auto& [start, end] : *ranges) {
        kept += QStringView(text).mid(from, start - from);
        from = end;
    }
    kept += QStringView(text).mid(from);
    return kept.toUtf8();
}

// A file's whole content, read through fd from its start.
std::optional<QByteArray> ReadWhole(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        at += got;
    }
}

bool WriteWhole(int fd, const QByteArray& bytes, off_t at = 0)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put =
            pwrite(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done), at + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// Whether two looks at a file saw the same file, unchanged. (Not its change
// time: a rename, the swap among them, changes that.)
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

enum class Outcome { done, changed, failed };

// A hard-linked list, rewritten in place: first the new text padded with
// blanks to the old length (blanks after the root element keep the list
// well-formed for a reader in the meantime), then cut to the new length.
Outcome RewriteInPlace(const std::string& list, const struct stat& seen, const QByteArray& read,
                       const QByteArray& kept)
{
    const Descriptor fd(open(list.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct stat now {};
    if (fd.Get() < 0 || fstat(fd.Get(), &now) != 0)
        return Outcome::failed;
    const std::optional<QByteArray> again = ReadWhole(fd.Get());
    if (!SameFile(seen, now) || !again || *again != read)
        return Outcome::changed;
    QByteArray padded = kept;
    padded.append(read.size() - kept.size(), ' ');
    if (!WriteWhole(fd.Get(), padded) || ftruncate(fd.Get(), kept.size()) != 0 || fsync(fd.Get()) != 0)
        return Outcome::failed;
    return Outcome::done;
}

// The new list written beside the list, with its mode and owner, and swapped
// in; the list swapped out checked to be the one read.
Outcome Replace(const std::string& list, const struct stat& seen, const QByteArray& kept)
{
    const std::size_t slash = list.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : list.substr(0, slash);
    std::string temporary = folder + "/.recently-used.xbel.XXXXXX";
    const Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return Outcome::failed;
    const auto dropTemporary = [&] { unlink(temporary.c_str()); };
    // The owner only where the program may give it (as root); else the
    // program's own, which is the list's owner's in every usual case.
    [[maybe_unused]] const int owned = fchown(fd.Get(), seen.st_uid, seen.st_gid);
    if (fchmod(fd.Get(), seen.st_mode & 07777) != 0 || !WriteWhole(fd.Get(), kept) || fsync(fd.Get()) != 0) {
        dropTemporary();
        return Outcome::failed;
    }
    // Right before the swap, as a quick look: still the list that was read.
    struct stat now {};
    if (lstat(list.c_str(), &now) != 0 || !SameFile(seen, now)) {
        dropTemporary();
        return Outcome::changed;
    }
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, list.c_str(), RENAME_EXCHANGE) != 0) {
        // A file system that cannot swap: replaced after the quick look.
        if ((errno == EINVAL || errno == ENOSYS) && rename(temporary.c_str(), list.c_str()) == 0)
            return Outcome::done;
        dropTemporary();
        return Outcome::failed;
    }
    // The temporary name now holds the list as it was at the swap.
    struct stat swappedOut {};
    if (lstat(temporary.c_str(), &swappedOut) == 0 && SameFile(seen, swappedOut)) {
        dropTemporary();
        return Outcome::done;
    }
    // Another program's list came in between: it goes back in place, and
    // ours goes.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, list.c_str(), RENAME_EXCHANGE) != 0) {
        rename(temporary.c_str(), list.c_str());
        return Outcome::changed;
    }
    dropTemporary();
    return Outcome::changed;
}

// How often the list is read again when other programs keep changing it.
constexpr int kAttempts = 50;

} // namespace

bool ForgetRecentFiles(const QString& listPath, const std::vector<std::string>& paths)
{
    // The file itself, where the list is a symbolic link.
    std::string list = QFile::encodeName(listPath).toStdString();
    if (char* real = realpath(list.c_str(), nullptr)) {
        list = real;
        std::free(real);
    } else {
        return errno == ENOENT;
    }

    std::unordered_set<std::string> files;
    files.reserve(paths.size());
    for (const std::string& path : paths)
        if (!path.empty())
            files.insert(CleanPath(path));

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat seen {};
        QByteArray read;
        {
            const Descriptor fd(open(list.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
            if (fd.Get() < 0)
                return errno == ENOENT;
            std::optional<QByteArray> bytes = ReadWhole(fd.Get());
            if (fstat(fd.Get(), &seen) != 0 || !bytes)
                return false;
            read = std::move(*bytes);
        }
        const std::optional<QByteArray> kept = WithoutFiles(read, files);
        if (!kept)
            return false;
        if (*kept == read)
            return true;
        const Outcome outcome =
            seen.st_nlink > 1 ? RewriteInPlace(list, seen, read, *kept) : Replace(list, seen, *kept);
        if (outcome != Outcome::changed)
            return outcome == Outcome::done;
    }
    return false;
}

bool ForgetRecentFiles(const QString& listPath, const QStringList& paths)
{
    std::vector<std::string> bytes;
    for (const QString& path : paths)
        bytes.push_back(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
    return ForgetRecentFiles(listPath, bytes);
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
    if (!m_paths.empty())
        Clean();
}

void RecentFilesKeeper::Forget(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    m_listPath = RecentlyUsedListPath();
    m_paths.insert(m_paths.end(), paths.begin(), paths.end());
    Clean();
    Watch();
    m_since.start();
    m_window.start(kWatchMilliseconds);
}

void RecentFilesKeeper::Clean()
{
    if (!m_paths.empty())
        ForgetRecentFiles(m_listPath, m_paths);
    Watch();
}

void RecentFilesKeeper::Watch()
{
    if (m_paths.empty())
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
