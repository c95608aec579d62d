#include "desktop/qt/AboutBox.h"

#include "desktop/qt/FailureGuard.h"
#include "desktop/qt/ProgramIcon.h"
#include "desktop/qt/WinApp.h"
#include "res/resource.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

struct StaticText {
    const char* text;
    int x, y, width, height;
};

// The texts in template order, around the OK button.
constexpr StaticText kHeadTexts[] = {
    {"Quorvel Version 1.0", 38, 3, 119, 8},
    {"Not a cipher.", 37, 18, 72, 8},
};
constexpr StaticText kBodyTexts[] = {
    {"Tarnwell give you ability to encrypt your video files.", 5, 32, 190, 11},
    {"Users may use it for a parental control purpose or a private purpose.", 5, 43, 214, 11},
    {"How to use it :", 5, 60, 53, 11},
    {"Enter your password (key),it will be used as a key for encrypting / decrypting,", 5, 70, 250, 11},
    {"then by pressing Encrypt or Decrypt button. Keep your password safe.", 5, 81, 232, 11},
    {"Tarnwell, tarnwell.example", 5, 102, 115, 9},
};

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
    setWindowTitle(QStringLiteral("About Quorvel"));
    SetClientSize(255, 134);

    const auto addText = [this](const StaticText& item) {
        auto* label = new QLabel(QString::fromLatin1(item.text), this);
        label->setTextFormat(Qt::PlainText);
        PlaceControl(label, item.x, item.y, item.width, item.height);
    };

    // The icon control sizes itself to the icon at the large icon size, in
    // the screen's pixels: drawn from the image of that size, or scaled down
    // from the next larger one, never scaled up.
    auto* icon = new QLabel(this);
    PlaceControlAt(icon, 11, 4);
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    icon->setPixmap(LoadProgramIcon().pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    icon->resize(iconSize, iconSize);

    for (const StaticText& item : kHeadTexts)
        addText(item);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetDlgCtrlID(ok, IDOK);
    PlaceControl(ok, 100, 118, 50, 14);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { RunCommand([this] { accept(); }); });

    for (const StaticText& item : kBodyTexts)
        addText(item);

    FitUnitToTexts();
    ok->setFocus(Qt::TabFocusReason);
}
