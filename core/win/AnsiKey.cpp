/*
 * Converts typed text to bytes in the system's ANSI code page, giving nothing when a character has
 * no exact counterpart there.
 */
#include "core/AnsiKey.h"

#include "core/Utf16.h"

#include <windows.h>

#include <climits>

std::optional<std::string> AnsiKeyBytes(std::wstring_view typed)
{
    if (typed.empty())
        return std::string();
    if (typed.size() > INT_MAX)
        return std::nullopt;
    const UINT codePage = ::GetACP();
    // WideCharToMultiByte refuses both WC_NO_BEST_FIT_CHARS and a pointer to lost when the code
    // page is UTF-8, so that case goes through Narrow.
    if (codePage == CP_UTF8)
        return Narrow(typed);
    const int size = static_cast<int>(typed.size());
    BOOL lost = FALSE;
    const int length =
        ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, typed.data(), size, nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, typed.data(), size, bytes.data(), length, nullptr,
                          &lost);
    if (lost)
        return std::nullopt;
    return bytes;
}
