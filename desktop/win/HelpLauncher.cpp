#include "desktop/win/HelpLauncher.h"

#include "desktop/win/Text.h"
#include "desktop/win/WinApp.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

namespace {

// The page's file: URL with the topic as its fragment.
std::wstring PageUrl(const std::wstring& page, std::string_view topic)
{
    std::vector<wchar_t> url(3 * page.size() + 64);
    auto size = static_cast<DWORD>(url.size());
    if (FAILED(UrlCreateFromPathW(page.c_str(), url.data(), &size, 0)))
        return {};
    std::wstring result(url.data());
    if (!topic.empty())
        result += L"#" + WideFromUtf8(topic);
    return result;
}

// The program that opens web addresses, so that the topic reaches it: the
// shell's handler of a file name drops what follows the "#".
std::wstring Browser()
{
    wchar_t path[MAX_PATH * 4];
    DWORD size = ARRAYSIZE(path);
    if (FAILED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"http", L"open", path, &size)))
        return {};
    return path;
}

bool Started(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace

bool OpenHelpPage(const std::wstring& page, std::string_view topic)
{
    const DWORD attributes = GetFileAttributesW(page.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const std::wstring url = PageUrl(page, topic);
    if (url.empty())
        return false;

    CWinApp* app = AfxGetApp();
    const HWND owner = app ? app->OwnerForBox() : nullptr;
    const std::wstring browser = Browser();
    if (!browser.empty()) {
        const std::wstring argument = L"\"" + url + L"\"";
        if (Started(ShellExecuteW(owner, L"open", browser.c_str(), argument.c_str(), nullptr, SW_SHOWNORMAL)))
            return true;
    }
    return Started(ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}
