/*
 * Puts its own Qt message handler in place for the guard's lifetime, so a fatal message ends the
 * process inside the handler, before Qt can abort.
 */
#include "desktop/qt/StartFailure.h"

#include "desktop/DesktopMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// One slot for the whole program, so guards must not overlap: a second would save EndOnFatal here,
// which would then call itself.
QtMessageHandler g_previous = nullptr;

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previous)
            g_previous(type, context, message);
        return;
    }
    const std::string_view noDisplay = DesktopMessages::kNoDisplay;
    // The view need not end in a null, so its length bounds the print.
    std::fprintf(stderr, "%s\n%.*s\n", message.toLocal8Bit().constData(), static_cast<int>(noDisplay.size()),
                 noDisplay.data());
    std::fflush(stderr);
    // Nothing of the program has run yet: no file is open, nothing to save.
    std::_Exit(1);
}

} // namespace

StartFailureGuard::StartFailureGuard()
{
    g_previous = qInstallMessageHandler(EndOnFatal);
}

StartFailureGuard::~StartFailureGuard()
{
    // Restored before the pointer is cleared, or a message in between would be dropped.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}
