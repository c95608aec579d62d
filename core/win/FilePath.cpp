#include "FilePath.h"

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
    if (fullPath.substr(0, kLongPrefix.size()) == kLongPrefix) {
        const std::wstring_view rest = fullPath.substr(kLongPrefix.size());
        const bool file = IsDrivePath(rest) || IsVolumePath(rest)
            || (StartsWithNoCase(rest, L"UNC\\") && IsSharePath(rest.substr(4)));
        if (!file)
            return std::nullopt;
        return std::wstring(fullPath);
    }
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
