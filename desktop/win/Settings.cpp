/*
 * Reads the default key from the user's INI file and returns it as UTF-16. ReadDefaultKey hands
 * ReadDefaultKeyFile two conversions through the ANSI code page, one decoding bytes to UTF-8 and
 * one encoding a key, then widens the UTF-8 result.
 */
#include "desktop/win/Settings.h"

#include "core/win/AnsiKey.h"
#include "core/win/Utf16.h"
#include "desktop/DefaultKey.h"
#include "desktop/win/Text.h"

#include <windows.h>

#include <climits>

std::filesystem::path DefaultKeyFile()
{
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (length == 0)
        return {};
    std::wstring folder(length, L'\0');
    // The measuring call counts the terminating null but this one does not: C:\A gives 5, then 4,
    // so the resize drops the null.
    folder.resize(GetEnvironmentVariableW(L"APPDATA", folder.data(), length));
    if (folder.empty())
        return {};
    return DefaultKeyFileIn(folder);
}

std::optional<std::string> AnsiTextAsUtf8(std::string_view bytes)
{
    // MultiByteToWideChar fails on a zero length, which would turn empty text into nullopt.
    if (bytes.empty())
        return std::string();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length) != length)
        return std::nullopt;
    return Narrow(wide);
}

std::wstring ReadDefaultKey()
{
    KeyEncoding encoding;
    encoding.decodeAnsi = AnsiTextAsUtf8;
    // The key field's text is taken in the ANSI code page (AnsiKeyBytes).
    encoding.keyBytes = [](const std::string& utf8) -> std::optional<std::string> {
        const std::optional<std::wstring> wide = Widen(utf8);
        return wide ? AnsiKeyBytes(*wide) : std::nullopt;
    };
    return WideFromUtf8(ReadDefaultKeyFile(DefaultKeyFile(), encoding));
}
