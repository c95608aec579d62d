/*
 * Shows a modal Qt message box for callers that speak in numeric style flags, and answers with a
 * numeric button id. The style goes through the icon rule first; then its bit fields are read
 * separately, the low four bits for the buttons, the next four for the icon and a higher bit for
 * the modality. After the box closes, the Qt button is translated back to a number.
 */
#include "app/MessageBox.h"

#include "app/FileLockApp.h"
#include "res/resource.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon IconOf(unsigned style)
{
    // The icon is a number within the masked field, not a set of flags: 0x30 contains the bit of
    // 0x10, so testing single bits would take an exclamation for a stop.
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

int ResultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL; // Cancel, or closed without a button
    }
}

// The box's owner: the window that is modal right now (the main dialog, or a
// window it opened), else the main window.
QWidget* OwnerForBox()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Outside the main dialog's run m_pMainWnd is null, and the box then simply has no parent.
    if (CFileLockApp* app = AfxGetApp())
        return app->m_pMainWnd;
    return nullptr;
}

} // namespace

unsigned ApplyIconRule(unsigned style)
{
    if ((style & MB_ICONMASK) != 0)
        return style;
    // MB_YESNO (0x4) becomes 0x34 here, while MB_RETRYCANCEL (0x5) stays as it is and shows no
    // icon.
    switch (style & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return style | MB_ICONEXCLAMATION;
    default:
        return style;
    }
}

int AfxMessageBox(const QString& text, unsigned style, unsigned helpContext)
{
    (void)helpContext; // no caller passes one; there is no help button
    style = ApplyIconRule(style);

    QMessageBox box(OwnerForBox());
    box.setWindowTitle(QCoreApplication::applicationName());
    // Qt would otherwise guess the format, and a text that looks like markup would not be shown
    // literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(IconOf(style));
    box.setStandardButtons(ButtonsOf(style));
    if (style & MB_SYSTEMMODAL) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    } else {
        box.setWindowModality(Qt::WindowModal);
    }
    return ResultOf(box.exec());
}
