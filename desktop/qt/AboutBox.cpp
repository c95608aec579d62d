#include "desktop/qt/AboutBox.h"

#include "desktop/qt/FailureGuard.h"
#include "desktop/qt/WinApp.h"
#include "res/resource.h"

#include <QPushButton>

namespace {

// The owner the framework gives a box made without one: the main window.
QWidget* OwnerOrMainWindow(QWidget* parent)
{
    if (parent)
        return parent;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

} // namespace

CAboutBox::CAboutBox(QWidget* parent)
    : CDialog(IDD_ABOUT, OwnerOrMainWindow(parent))
{
    CreateFromTemplate();
    auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK));
    connect(ok, &QPushButton::clicked, this, [this] { RunCommand([this] { accept(); }); });
    FitUnitToTexts();
    ok->setFocus(Qt::TabFocusReason);
}
