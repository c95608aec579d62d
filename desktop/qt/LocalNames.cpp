/*
 * Turns file: URIs into paths of plain bytes, and settles paths whose names may have lost bytes on
 * the way through text. The three URI functions all end in PathOfFileUri, so a single URL, a URI
 * as text and a dropped list obey the same rules. ExactPath is a separate, later step: it works on
 * a finished path and reads folders from disk, which the URI functions do not. No state is kept
 * between calls.
 */
#include "desktop/qt/LocalNames.h"

#include <QString>

#include <dirent.h>

#include <cctype>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// Only text is lowered, so start must be given in lower case or it cannot match.
bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i])
            return false;
    return true;
}

std::string PercentDecoded(std::string_view text)
{
    const QByteArray decoded = QByteArray::fromPercentEncoding(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    return decoded.toStdString();
}

// The path of a file: URI given as its bytes; nothing for another URI.
std::optional<std::string> PathOfFileUri(std::string_view uri)
{
    if (!StartsWithNoCase(uri, "file:"))
        return std::nullopt;
    uri.remove_prefix(5);
    // A query or a fragment is no part of the path.
    uri = uri.substr(0, uri.find_first_of("?#"));
    if (uri.substr(0, 2) == "//") {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        const std::string_view host = uri.substr(0, slash);
        // The length check keeps out longer hosts that merely begin with "localhost".
        if (!(host.empty() || (host.size() == 9 && StartsWithNoCase(host, "localhost"))))
            return std::nullopt;
        if (slash == std::string_view::npos)
            return std::nullopt;
        uri.remove_prefix(slash);
    }
    if (uri.empty() || uri.front() != '/')
        return std::nullopt;
    // Decoded only after the URI is cut up, so that an encoded %3F or %23 stays part of the name
    // instead of ending the path.
    std::string path = PercentDecoded(uri);
    // A decoded zero byte would cut the name short.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

// The entries of a folder that read as the same text as name, with Qt's
// reading of bytes that are not UTF-8; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> NamesReadingAs(const std::string& folder, const std::string& name)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return std::nullopt;
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        // An entry with an odd byte and one that really holds U+FFFD can both match here; the
        // caller must then treat the name as ambiguous.
        if (QString::fromUtf8(candidate.data(), static_cast<qsizetype>(candidate.size())) == text)
            names.emplace_back(candidate);
    }
    return names;
}

} // namespace

std::optional<std::string> LocalPathOfUri(std::string_view uri)
{
    return PathOfFileUri(uri);
}

std::optional<std::string> LocalPathOf(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    return PathOfFileUri(url.toEncoded().toStdString());
}

std::vector<std::string> LocalPathsOfUriList(const QByteArray& list)
{
    std::vector<std::string> paths;
    qsizetype from = 0;
    while (from < list.size()) {
        // The last line needs no line break: it runs to the end of the list.
        qsizetype end = list.indexOf('\n', from);
        if (end < 0)
            end = list.size();
        std::string_view line(list.constData() + from, static_cast<std::size_t>(end - from));
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = PathOfFileUri(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<std::string> ExactPath(const std::string& path)
{
    if (path.find(kReplacement) == std::string::npos || path.empty() || path.front() != '/')
        return path;
    std::string exact;
    std::size_t from = 1;
    // With <=, a path ending in "/" gets one more, empty part, which keeps its last slash: "/a/"
    // stays "/a/".
    while (from <= path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(from, end - from);
        if (part.find(kReplacement) != std::string::npos) {
            const auto names = NamesReadingAs(exact.empty() ? std::string("/") : exact, part);
            // From - 1 is the slash before the part, so the folders already settled are kept and
            // the rest is appended as given. An unreadable folder ends here too.
            if (!names || names->empty())
                return exact + path.substr(from - 1); // names nothing from here on
            if (names->size() > 1)
                return std::nullopt;
            part = names->front();
        }
        exact += '/';
        exact += part;
        from = end + 1;
    }
    return exact;
}
