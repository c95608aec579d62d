#include "desktop/qt/FailureGuard.h"

#include "desktop/qt/CoreText.h"
#include "desktop/qt/MessageBox.h"

void ProcessWndProcException(std::exception_ptr failure, CommandSource source)
{
    const FailureReport report = ReportFor(failure, source);
    AfxMessageBox(FromCoreText(report.text), report.style);
}

void RunCommand(const std::function<void()>& handler, CommandSource source)
{
    std::exception_ptr failure;
    try {
        handler();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The handler's frames are gone by now (files closed, windows destroyed);
    // report outside the catch block. A failure of the report itself must not
    // reach Qt's event loop either: there is nothing left to tell it with.
    try {
        ProcessWndProcException(failure, source);
    } catch (...) {
    }
}
