// Output on Windows: to a console in its own characters (UTF-16), to a file
// or a pipe as UTF-8.

#include "cli/Output.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace {

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void WriteText(std::FILE* stream, std::string_view text)
{
    const HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::fflush(stream);
    // In pieces that end between characters, through a buffer on the stack.
    std::array<wchar_t, 512> wide{};
    while (!text.empty()) {
        std::size_t piece = std::min(text.size(), wide.size());
        while (piece < text.size() && piece > 0 && IsContinuation(text[piece]))
            --piece;
        if (piece == 0)
            piece = std::min(text.size(), wide.size());
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(piece),
                                                 wide.data(), static_cast<int>(wide.size()));
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length), &written, nullptr);
        text.remove_prefix(piece);
    }
}

void IgnoreClosedOutput()
{
    // Windows has no signal for it: a write to a closed pipe just fails.
}
