#include "app/FailureGuard.h"

#include "app/MessageBox.h"
#include "core/FileException.h"
#include "core/Messages.h"

#include <QString>

#include <new>

namespace {

QString Text(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void ProcessWndProcException(std::exception_ptr failure, CommandSource source)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CFileException& error) {
        AfxMessageBox(Text(error.GetErrorMessage()), MB_ICONSTOP);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(Text(Messages::kOutOfMemory), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    } catch (...) {
        AfxMessageBox(Text(source == CommandSource::Control ? Messages::kInternalError
                                                            : Messages::kCommandFailed),
                      MB_ICONSTOP);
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
