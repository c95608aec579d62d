#include "desktop/win/FailureGuard.h"

#include "core/Messages.h"
#include "desktop/FailureReport.h"
#include "desktop/win/MessageBox.h"
#include "desktop/win/WinApp.h"

#include <array>
#include <cstddef>
#include <new>

namespace {

CommandSource SourceOf(UINT message, LPARAM lParam)
{
    // A command of a control carries the control's window.
    if (message == WM_COMMAND && lParam != 0)
        return CommandSource::control;
    if (message == WM_COMMAND || message == WM_SYSCOMMAND)
        return CommandSource::menu;
    return CommandSource::control;
}

// The core's text, which is ASCII, in UTF-16, made as the program is built.
constexpr auto kOutOfMemory = [] {
    std::array<wchar_t, Messages::kOutOfMemory.size() + 1> text{};
    for (std::size_t i = 0; i < Messages::kOutOfMemory.size(); ++i)
        text[i] = static_cast<wchar_t>(Messages::kOutOfMemory[i]);
    return text;
}();

// The last resort when memory has run out: a box made of nothing that needs
// memory of the program's own.
void ReportOutOfMemory()
{
    CWinApp* app = AfxGetApp();
    MessageBoxW(app ? app->OwnerForBox() : nullptr, kOutOfMemory.data(),
                app ? app->m_pszExeName.c_str() : L"", MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

} // namespace

LRESULT ProcessWndProcException(std::exception_ptr failure, UINT message, LPARAM lParam)
{
    try {
        const FailureReport report = ReportFor(failure, SourceOf(message, lParam));
        AfxMessageBox(report.text, report.style);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
    return message == WM_COMMAND ? 1 : 0;
}
