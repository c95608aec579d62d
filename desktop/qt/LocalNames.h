#pragma once

// File names as the core takes them (bytes, desktop/qt/CoreText.h) from what
// the desktop hands over: URLs of drops and of the chooser. A name on Linux
// is bytes, not always UTF-8; text in Qt is UTF-16, into which such a name
// goes only with its odd bytes replaced (U+FFFD), after which it may name
// another file. So URLs are decoded to bytes, never through QString, and a
// name that came through text anyway is checked against its folder.

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path of a local file's URL (file:, no host or "localhost"), its
// percent-encoded bytes decoded as they are; nothing for anything else.
std::optional<std::string> LocalPathOf(const QUrl& url);

// The same for a URI as text (bytes as written, raw bytes kept).
std::optional<std::string> LocalPathOfUri(std::string_view uri);

// The local files of a text/uri-list (RFC 2483: one URI a line, "#" starts a
// comment), as bytes: each file: URI's path percent-decoded, raw bytes
// (which some programs put in) kept as they are; other URIs left out.
std::vector<std::string> LocalPathsOfUriList(const QByteArray& list);

// A path as it was meant, or nothing when that cannot be told. A name that
// holds U+FFFD may be one whose odd bytes were replaced on the way through
// text: each such part of the path is looked up in its folder, among the
// names that read as the same text. One such name: that one (its bytes); more
// than one: nothing, the name cannot be taken exactly; none: the path as it
// is (it names nothing, and is taken as any path that names nothing).
std::optional<std::string> ExactPath(const std::string& path);
