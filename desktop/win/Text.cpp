/*
 * Converts UTF-8 to UTF-16 in two passes, one measuring and one filling.
 */
#include "desktop/win/Text.h"

#include <windows.h>

#include <climits>

std::wstring WideFromUtf8(std::string_view text)
{
    // Text too long for the API's int length yields an empty string.
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}
