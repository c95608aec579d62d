#include "desktop/qt/SignalsReach.h"

#include "core/Interruptions.h"
#include "desktop/qt/FileLockDialog.h"

#include <QMetaObject>

namespace {

// The dialog that signals reach, while there is one. Set before it is heard
// of and let go after, each under the lock of HearInterruptions, so the
// thread that notes the signals sees it whenever it posts.
CFileLockDialog* g_dialog = nullptr;

// In the dialog's thread, between its events.
void ActOnSignals()
{
    if (g_dialog && EndRequested())
        g_dialog->EndProgram();
}

// On the thread that noted a signal: a dialog destroyed meanwhile takes its
// posted calls with it.
void PostToDialog()
{
    QMetaObject::invokeMethod(g_dialog, &ActOnSignals, Qt::QueuedConnection);
}

} // namespace

SignalsReachDialog::SignalsReachDialog(CFileLockDialog& dialog)
{
    g_dialog = &dialog;
    HearInterruptions(PostToDialog);
}

SignalsReachDialog::~SignalsReachDialog()
{
    HearInterruptions(nullptr);
    g_dialog = nullptr;
}
