#include "app/FailureGuard.h"

#include "app/MessageBox.h"
#include "core/FailureText.h"
#include "core/Messages.h"

#include <QString>

namespace {

QString Text(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void ProcessWndProcException(std::exception_ptr failure, CommandSource source)
{
    const FailureDescription description = DescribeFailure(failure);
    switch (description.kind) {
    case FailureKind::fileError:
        AfxMessageBox(Text(description.text), MB_ICONSTOP);
        return;
    case FailureKind::outOfMemory:
        AfxMessageBox(Text(description.text), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return;
    case FailureKind::other:
        // No text of its own: the prompt of the command's source.
        AfxMessageBox(Text(source == CommandSource::Control ? Messages::kInternalError
                                                            : Messages::kCommandFailed),
                      MB_ICONSTOP);
        return;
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
