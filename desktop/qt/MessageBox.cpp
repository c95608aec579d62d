/*
 * Shows a message with an OK button and waits for it to be closed, or, while a MessageBoxHook is
 * alive, only records the request and calls the hook's answer. Both ways start from the same
 * MessageBoxRequest. The hooks form a chain through g_hook, so they must be destroyed in the
 * reverse order of their making.
 */
#include "desktop/qt/MessageBox.h"

#include "desktop/qt/WinApp.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxHook* g_hook = nullptr;

QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

// The box's owner: the window that is modal right now (the main dialog, or a
// window it opened), else the main window.
QWidget* OwnerForBox()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Without an application object the box has no owner.
    if (CWinApp* app = AfxGetApp())
        return app->m_pMainWnd;
    return nullptr;
}

} // namespace

MessageBoxRequest MakeMessageBoxRequest(const QString& text, unsigned style)
{
    return {QCoreApplication::applicationName(), text, ApplyIconRule(style), OwnerForBox()};
}

void AfxMessageBox(const QString& text, unsigned style)
{
    const MessageBoxRequest request = MakeMessageBoxRequest(text, style);
    if (g_hook) {
        MessageBoxHook& hook = *g_hook;
        hook.shown.push_back(request);
        if (hook.answer)
            hook.answer(request);
        return;
    }

    QMessageBox box(request.owner);
    box.setWindowTitle(request.caption);
    // Plain text, so that a file name with "<" in it is not read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setIcon(IconOf(request.style));
    box.setStandardButtons(QMessageBox::Ok);
    if (request.style & MB_SYSTEMMODAL) {
        // Blocks every window of the program, while the window-modal box below blocks only its
        // owner and the windows above that.
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    } else {
        box.setWindowModality(Qt::WindowModal);
    }
    box.exec();
}

MessageBoxHook::MessageBoxHook(Answer answerWith)
    : answer(std::move(answerWith))
    , previous(g_hook)
{
    g_hook = this;
}

MessageBoxHook::~MessageBoxHook()
{
    g_hook = previous;
}
