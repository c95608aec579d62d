#include "framework/FailureGuard.h"

#include "core/FailureText.h"
#include "framework/CoreText.h"
#include "framework/DesktopMessages.h"
#include "framework/MessageBox.h"

#include <QString>

void ProcessWndProcException(std::exception_ptr failure, CommandSource source)
{
    const FailureDescription description = DescribeFailure(failure);
    switch (description.kind) {
    case FailureKind::fileError:
        AfxMessageBox(FromCoreText(description.text), MB_ICONSTOP);
        return;
    case FailureKind::outOfMemory:
        AfxMessageBox(FromCoreText(description.text), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return;
    case FailureKind::other: {
        // No text of its own: the prompt of the command's source.
        const QStringView prompt = source == CommandSource::Control ? DesktopMessages::kInternalError
                                                                    : DesktopMessages::kCommandFailed;
        AfxMessageBox(prompt.toString(), MB_ICONSTOP);
        return;
    }
    }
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
