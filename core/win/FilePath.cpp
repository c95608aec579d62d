/*
 * Turns a path as typed into a full path, and that into the literal long-path form, without
 * letting Windows trim trailing dots or spaces from its names. StartOfPath cuts off the drive,
 * share or root at the front, GetFullPathNameW resolves that piece alone, and FullPathOf joins the
 * result to the remaining names, which it resolves itself. LongPathForm then adds the prefix, or
 * gives nothing for what is no file on a drive, share or volume. LiteralFullPath runs the first
 * three steps and LiteralLongPath all four; nothing is kept between calls.
 */
#include "core/FilePath.h"

#include "Sdk.h"

#include <vector>

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kNtPrefix = L"\\??\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        wchar_t a = text[i];
        wchar_t b = prefix[i];
        if (a >= L'a' && a <= L'z')
            a = static_cast<wchar_t>(a - L'a' + L'A');
        if (b >= L'a' && b <= L'z')
            b = static_cast<wchar_t>(b - L'a' + L'A');
        if (a != b)
            return false;
    }
    return true;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "\\?\" or "\\.\" (either separator): a path that Windows takes as it is.
bool IsLongOrDevicePath(std::wstring_view path)
{
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1])
        && (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3]);
}

// Where the root "server\share\" of a share path ends, the server's name
// starting at server; the end of the path when it names no share.
std::size_t ShareRootEnd(std::wstring_view path, std::size_t server)
{
    // For "\\server\share\x" with server at 2, the first pass stops at the separator 8 and steps
    // to 9, the second stops at 14 and steps to 15, where "x" begins. With no share, the bounds
    // checks leave at on the path's length.
    std::size_t at = server;
    for (int part = 0; part < 2; ++part) {
        while (at < path.size() && !IsSeparator(path[at]))
            ++at;
        if (at < path.size())
            ++at;
    }
    return at;
}

// The length of the root of a full path: "C:\", "\\server\share\", or the
// same in the long form ("\\?\C:\", "\\?\UNC\server\share\").
std::size_t RootLength(std::wstring_view full)
{
    std::size_t prefix = 0;
    // The long prefix has to be tested before the plain double separator, which it also begins
    // with; otherwise "?" would be read as a server's name. "\\?\C:\x" gives 4 + 3 = 7.
    if (full.substr(0, kLongPrefix.size()) == kLongPrefix) {
        prefix = kLongPrefix.size();
        if (StartsWithNoCase(full.substr(prefix), L"UNC\\"))
            return ShareRootEnd(full, prefix + 4);
    } else if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
        return ShareRootEnd(full, 2);
    }
    const std::wstring_view rest = full.substr(prefix);
    if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == L':')
        return prefix + (rest.size() >= 3 && IsSeparator(rest[2]) ? 3 : 2);
    return 0;
}

// The segments of path between separators, "." and ".." resolved against
// those before them in names, empty ones dropped.
void AddSegments(std::vector<std::wstring_view>& names, std::wstring_view path)
{
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::wstring_view name = path.substr(at, end - at);
        if (name == L"..") {
            // A ".." with nothing left to remove is ignored, so a path cannot climb above its
            // root: "C:\..\a" becomes "C:\a".
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        at = end + 1;
    }
}

std::wstring WithBackslashes(std::wstring_view path)
{
    std::wstring result(path);
    for (wchar_t& c : result)
        if (c == L'/')
            c = L'\\';
    return result;
}

// "C:\" followed by at least one character.
bool IsDrivePath(std::wstring_view path)
{
    const wchar_t drive = path.empty() ? L'\0' : path[0];
    const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    return letter && path.size() > 3 && path[1] == L':' && path[2] == L'\\';
}

// "server\share\" followed by at least one character.
bool IsSharePath(std::wstring_view path)
{
    const std::size_t server = path.find(L'\\');
    if (server == 0 || server == std::wstring_view::npos)
        return false;
    // With "server\share\x" the separators are at 6 and 12; share > server + 1 turns away an empty
    // share name, as in "server\\x".
    const std::size_t share = path.find(L'\\', server + 1);
    return share != std::wstring_view::npos && share > server + 1 && share + 1 < path.size();
}

// "Volume{...}\" followed by at least one character.
bool IsVolumePath(std::wstring_view path)
{
    if (!StartsWithNoCase(path, L"Volume{"))
        return false;
    const std::size_t close = path.find(L"}\\");
    return close != std::wstring_view::npos && close + 2 < path.size();
}

} // namespace

std::optional<std::wstring> LongPathForm(std::wstring_view fullPath)
{
    // A path already in the long form is passed through unchanged or refused, since Windows does
    // no tidying after this prefix: "\\?\C:/x" is refused because a forward slash is no separator
    // there.
    if (fullPath.substr(0, kLongPrefix.size()) == kLongPrefix) {
        const std::wstring_view rest = fullPath.substr(kLongPrefix.size());
        const bool file = IsDrivePath(rest) || IsVolumePath(rest)
            || (StartsWithNoCase(rest, L"UNC\\") && IsSharePath(rest.substr(4)));
        if (!file)
            return std::nullopt;
        return std::wstring(fullPath);
    }
    // These tests must come before the share test: "\\.\pipe\x" also begins with two backslashes
    // and would pass as share "pipe" on server ".".
    if (fullPath.substr(0, kDevicePrefix.size()) == kDevicePrefix
        || fullPath.substr(0, kNtPrefix.size()) == kNtPrefix)
        return std::nullopt;
    if (fullPath.substr(0, kUncPrefix.size()) == kUncPrefix) {
        if (!IsSharePath(fullPath.substr(kUncPrefix.size())))
            return std::nullopt;
        return std::wstring(kLongPrefix) + L"UNC\\" + std::wstring(fullPath.substr(kUncPrefix.size()));
    }
    if (IsDrivePath(fullPath))
        return std::wstring(kLongPrefix) + std::wstring(fullPath);
    return std::nullopt;
}

std::wstring StartOfPath(std::wstring_view path)
{
    if (IsLongOrDevicePath(path))
        return {};
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return WithBackslashes(path.substr(0, ShareRootEnd(path, 2)));
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        if (path.size() >= 3 && IsSeparator(path[2]))
            return WithBackslashes(path.substr(0, 3));
        // A drive with no separator after it means that drive's current folder, so "D:name" yields
        // "D:" and GetFullPathNameW fills in the folder.
        return std::wstring(path.substr(0, 2));
    }
    if (!path.empty() && IsSeparator(path[0]))
        return L"\\";
    return L".";
}

std::wstring FullPathOf(std::wstring_view path, std::wstring_view fullStart)
{
    if (IsLongOrDevicePath(path))
        return std::wstring(path);
    // Apart from ".", which stands for no text of the path, the start has exactly as many
    // characters as the piece it was cut from, so its size can be used to skip that piece.
    const std::wstring start = StartOfPath(path);
    // What the path adds to its start: all of it for a relative path.
    const std::wstring_view rest = start == L"." ? path : path.substr(start.size());
    // A rooted path ("\\name", "C:\name", a share) starts at a root, a
    // relative one ("name", "D:name") in a folder below it.
    const bool rooted = start != L"." && !(start.size() == 2 && start[1] == L':');

    const std::size_t rootLength = RootLength(fullStart);
    std::wstring result = WithBackslashes(fullStart.substr(0, rootLength));
    if (!result.empty() && result.back() != L'\\')
        result += L'\\';
    // For "D:a\..\b." with "D:\work" as the full start, names first gets "work", then "a" comes
    // and goes and "b." stays, giving "D:\work\b." with its dot kept.
    std::vector<std::wstring_view> names;
    if (!rooted)
        AddSegments(names, fullStart.substr(rootLength));
    AddSegments(names, rest);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            result += L'\\';
        result += names[i];
    }
    // "folder\" stays a name that only a folder answers to.
    if (!rest.empty() && IsSeparator(rest.back()) && !names.empty())
        result += L'\\';
    return result;
}

std::optional<std::wstring> LiteralFullPath(std::wstring_view path)
{
    const std::wstring start = StartOfPath(path);
    std::wstring fullStart;
    if (!start.empty()) {
        fullStart.resize(MAX_PATH);
        for (;;) {
            const DWORD needed = ::GetFullPathNameW(start.c_str(), static_cast<DWORD>(fullStart.size()),
                                                    fullStart.data(), nullptr);
            // FileExists reads GetLastError after an empty result, so nothing that could change it
            // belongs before this return.
            if (needed == 0)
                return std::nullopt;
            // On success needed leaves out the terminating zero, but counts it when the buffer is
            // too small. From 260 characters, an answer of 300 resizes to 300; the next call
            // returns 299, which fits and trims the text to 299.
            const bool fits = needed < fullStart.size();
            fullStart.resize(needed);
            if (fits)
                break;
        }
    }
    return FullPathOf(path, fullStart);
}

std::optional<std::wstring> LiteralLongPath(std::wstring_view path)
{
    const std::optional<std::wstring> full = LiteralFullPath(path);
    if (!full)
        return std::nullopt;
    return LongPathForm(*full);
}
