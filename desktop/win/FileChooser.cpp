#include "desktop/win/FileChooser.h"

#include "core/win/Utf16.h"
#include "desktop/FileChooserSettings.h"
#include "desktop/win/Text.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <string_view>

namespace {

// Enough for thousands of files at the first try.
constexpr std::size_t kFirstCapacity = 1 << 16;
// A selection buffer may grow this far; past it the chooser gives up.
constexpr std::size_t kMostCapacity = 1 << 26;

// The one filter, which lets every file through: its name, a zero, its
// pattern, a zero; the list ends in a further zero (the string's own).
std::wstring Filter()
{
    std::wstring filter = WideFromUtf8(FileChooserSettings::kFilterName);
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';
    return filter;
}

bool EndsInSeparator(std::wstring_view folder)
{
    if (folder.empty())
        return false;
    if (folder.find(L'\\') != std::wstring_view::npos)
        return folder.back() == L'\\';
    return folder.back() == L'/';
}

} // namespace

std::vector<std::wstring> PathsFromSelection(const std::wstring& selection)
{
    const std::wstring_view buffer = selection;
    const std::size_t firstEnd = std::min(buffer.find(L'\0'), buffer.size());
    const std::wstring_view first = buffer.substr(0, firstEnd);
    if (first.empty())
        return {};
    std::size_t position = firstEnd + 1;
    if (position >= buffer.size() || buffer[position] == L'\0')
        return {std::wstring(first)};

    const std::wstring_view separator = EndsInSeparator(first) ? L"" : L"\\";
    std::vector<std::wstring> paths;
    while (position < buffer.size() && buffer[position] != L'\0') {
        const std::size_t end = std::min(buffer.find(L'\0', position), buffer.size());
        std::wstring path(first);
        path += separator;
        path += buffer.substr(position, end - position);
        paths.push_back(std::move(path));
        position = end + 1;
    }
    return paths;
}

std::vector<std::string> ChooseFilesInDialog(HWND owner)
{
    return ChooseFilesWithBuffer(owner, kFirstCapacity);
}

ChooserCalls SystemChooserCalls()
{
    return {GetOpenFileNameW, CommDlgExtendedError};
}

std::vector<std::string> ChooseFilesWithBuffer(HWND owner, std::size_t firstCapacity,
                                               const ChooserCalls& calls)
{
    const std::wstring filter = Filter();
    const std::wstring initialName = WideFromUtf8(FileChooserSettings::kFirstName);
    const std::wstring defaultExtension = WideFromUtf8(FileChooserSettings::kDefaultExtension);
    std::size_t capacity = std::max<std::size_t>(firstCapacity, initialName.size() + 2);
    for (;;) {
        // The initial name, and zeros after it.
        std::wstring buffer(capacity, L'\0');
        std::copy(initialName.begin(), initialName.end(), buffer.begin());

        OPENFILENAMEW chooser{};
        chooser.lStructSize = sizeof chooser;
        chooser.hwndOwner = owner;
        chooser.lpstrFilter = filter.c_str();
        chooser.lpstrFile = buffer.data();
        chooser.nMaxFile = static_cast<DWORD>(capacity);
        chooser.lpstrDefExt = defaultExtension.c_str();
        // Kept out of the user's Recent Items: the chosen files leave no
        // trail in other programs.
        chooser.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER
            | OFN_ENABLESIZING | OFN_DONTADDTORECENT;
        if (calls.getOpenFileName(&chooser)) {
            std::vector<std::string> paths;
            for (const std::wstring& path : PathsFromSelection(buffer))
                paths.push_back(Narrow(path));
            return paths;
        }
        if (calls.extendedError() != FNERR_BUFFERTOOSMALL || capacity >= kMostCapacity)
            return {};
        // The selection did not fit: room for the size the chooser asks for
        // (in the buffer's first two bytes, so at most 65535), and at least
        // four times as much as before; then ask again.
        const std::size_t needed = static_cast<WORD>(buffer[0]);
        capacity = std::min(std::max(needed + 1, capacity * 4), kMostCapacity);
    }
}
