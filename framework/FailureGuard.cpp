#include "framework/FailureGuard.h"

#include "core/FileException.h"
#include "core/Messages.h"
#include "framework/CoreText.h"
#include "framework/DesktopMessages.h"
#include "framework/MessageBox.h"

#include <QString>

#include <new>

void ProcessWndProcException(std::exception_ptr failure, CommandSource source)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CFileException& error) {
        AfxMessageBox(FromCoreText(error.GetErrorMessage()), MB_ICONSTOP);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(FromCoreText(Messages::kOutOfMemory), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    } catch (...) {
        const QStringView prompt = source == CommandSource::Control ? DesktopMessages::kInternalError
                                                                    : DesktopMessages::kCommandFailed;
        AfxMessageBox(prompt.toString(), MB_ICONSTOP);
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
