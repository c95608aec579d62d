#include "desktop/qt/Dialog.h"

#include "desktop/DialogTemplate.h"
#include "desktop/qt/FailureGuard.h"
#include "desktop/qt/ProgramIcon.h"
#include "desktop/qt/WinApp.h"
#include "res/resource.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

namespace {

const char* const kCtrlIdProperty = "dlgCtrlId";

// The style bits of a template's controls that choose the widget.
constexpr std::uint32_t kButtonTypeMask = 0x0F;
constexpr std::uint32_t kPushButton = 0x00;
constexpr std::uint32_t kDefaultPushButton = 0x01;
constexpr std::uint32_t kGroupBox = 0x07;
constexpr std::uint32_t kEditPassword = 0x20;
constexpr std::uint32_t kStaticTypeMask = 0x1F;
constexpr std::uint32_t kStaticLeft = 0x00;
constexpr std::uint32_t kStaticIcon = 0x03;
constexpr std::uint32_t kVisible = 0x10000000; // WS_VISIBLE

bool IsClass(const TemplateControl& control, const char* name)
{
    return qstricmp(control.windowClass, name) == 0; // window classes ignore case
}

// The widget of a template's control, with its text, or nullptr for a kind
// of control this front does not make.
QWidget* MakeControl(const TemplateControl& control, QWidget* dialog)
{
    const QString text = QString::fromUtf8(control.text);
    const std::uint32_t buttonType = control.style & kButtonTypeMask;
    const std::uint32_t staticType = control.style & kStaticTypeMask;
    if (IsClass(control, "Button") && buttonType == kGroupBox) {
        auto* group = new QGroupBox(text, dialog);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    if (IsClass(control, "Button") && (buttonType == kPushButton || buttonType == kDefaultPushButton)) {
        auto* button = new QPushButton(text, dialog);
        button->setAutoDefault(true);
        if (buttonType == kDefaultPushButton)
            button->setDefault(true);
        return button;
    }
    if (IsClass(control, "Edit")) {
        auto* field = new QLineEdit(text, dialog);
        if (control.style & kEditPassword)
            field->setEchoMode(QLineEdit::Password);
        return field;
    }
    if (IsClass(control, "Static") && staticType == kStaticLeft) {
        auto* label = new QLabel(text, dialog);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    if (IsClass(control, "Static") && staticType == kStaticIcon && control.icon == IDI_MAIN) {
        // Drawn from the image of the large icon size in the screen's
        // pixels, or scaled down from the next larger one, never up.
        auto* icon = new QLabel(dialog);
        const int size = dialog->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, dialog);
        icon->setPixmap(LoadProgramIcon().pixmap(QSize(size, size), dialog->devicePixelRatioF()));
        icon->resize(size, size);
        return icon;
    }
    return nullptr;
}

} // namespace

DialogUnit DialogUnitOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average character width is that of the 52 Latin letters, rounded,
    // as dialog templates have always measured it.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = (letters / 26 + 1) / 2;
    return {averageWidth / 4.0, metrics.height() / 8.0};
}

QRect MapDialogRect(DialogUnit unit, const QRect& dialogUnits)
{
    // The edges are mapped, as dialog templates have always been: a control
    // that ends where the client area ends does so in pixels too.
    const int left = qRound(dialogUnits.x() * unit.width);
    const int top = qRound(dialogUnits.y() * unit.height);
    const int right = qRound((dialogUnits.x() + dialogUnits.width()) * unit.width);
    const int bottom = qRound((dialogUnits.y() + dialogUnits.height()) * unit.height);
    return QRect(left, top, right - left, bottom - top);
}

CDialog::CDialog(int templateId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_templateId(templateId)
{
    // The template font stands for the system's dialog font: the desktop's.
    setFont(QApplication::font());
    m_unit = DialogUnitOf(font());
    setSizeGripEnabled(false);
    // A running dialog holds up its owner (and the owner's owners), as a
    // box does, and no other window: the help window stays usable beside it.
    setWindowModality(Qt::WindowModal);
}

QWidget* CDialog::GetDlgItem(int id) const
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kCtrlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

QRect CDialog::MapDialogRect(const QRect& dialogUnits) const
{
    return ::MapDialogRect(m_unit, dialogUnits);
}

void CDialog::CreateFromTemplate()
{
    const DialogTemplate* dialog = FindDialogTemplate(m_templateId);
    if (!dialog)
        qFatal("There is no dialog template %d.", m_templateId);
    setWindowTitle(QString::fromUtf8(dialog->caption));
    SetClientSize(dialog->cx, dialog->cy);

    QWidget* lastTabStop = nullptr;
    for (const TemplateControl& control : dialog->controls) {
        QWidget* made = MakeControl(control, this);
        if (!made)
            qFatal("Dialog template %d: a control of class %s and style 0x%08X is not made here.",
                   m_templateId, control.windowClass, unsigned(control.style));
        if (control.id != -1)
            SetDlgCtrlID(made, control.id);
        if (control.icon != 0)
            PlaceControlAt(made, control.x, control.y);
        else
            PlaceControl(made, control.x, control.y, control.cx, control.cy);
        // A control the template leaves hidden waits for the dialog to show it.
        if (!(control.style & kVisible))
            made->hide();
        if (made->focusPolicy() & Qt::TabFocus) {
            if (lastTabStop)
                setTabOrder(lastTabStop, made);
            lastTabStop = made;
        }
    }
}

void CDialog::SetDlgCtrlID(QWidget* control, int id)
{
    control->setProperty(kCtrlIdProperty, id);
}

void CDialog::PlaceControl(QWidget* control, int x, int y, int width, int height)
{
    m_placed.push_back({control, QRect(x, y, width, height)});
    Place(m_placed.back());
}

void CDialog::PlaceControlAt(QWidget* control, int x, int y)
{
    m_placed.push_back({control, QRect(x, y, 0, 0)});
    Place(m_placed.back());
}

void CDialog::Place(const Placed& placed)
{
    const QRect pixels = MapDialogRect(placed.dialogUnits);
    if (placed.dialogUnits.isEmpty())
        placed.control->move(pixels.topLeft());
    else
        placed.control->setGeometry(pixels);
}

void CDialog::SetClientSize(int width, int height)
{
    m_client = QSize(width, height);
    setFixedSize(MapDialogRect(QRect(QPoint(0, 0), m_client)).size());
}

void CDialog::FitUnitToTexts()
{
    // A text that is short of room gets a unit in which its width (or
    // height) holds the text with a pixel to spare for the rounding of its
    // edges. A larger unit can round another control's edges the other way;
    // a second look settles that.
    const DialogUnit font = m_unit;
    for (int pass = 0; pass < 3; ++pass) {
        DialogUnit fitting = m_unit;
        for (const Placed& placed : m_placed) {
            const auto* label = qobject_cast<const QLabel*>(placed.control);
            if (!label || label->text().isEmpty() || placed.dialogUnits.isEmpty())
                continue;
            const QSize needed = label->sizeHint();
            const QSize room = ::MapDialogRect(fitting, placed.dialogUnits).size();
            if (room.width() < needed.width())
                fitting.width = (needed.width() + 1) / qreal(placed.dialogUnits.width());
            if (room.height() < needed.height())
                fitting.height = (needed.height() + 1) / qreal(placed.dialogUnits.height());
        }
        if (fitting.width == m_unit.width && fitting.height == m_unit.height)
            break;
        m_unit = fitting;
    }
    if (m_unit.width == font.width && m_unit.height == font.height)
        return;
    for (const Placed& placed : m_placed)
        Place(placed);
    if (m_client.isValid())
        SetClientSize(m_client.width(), m_client.height());
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            RunCommand(
                [] {
                    if (CWinApp* app = AfxGetApp())
                        app->OnHelp();
                },
                CommandSource::menu);
        }
        event->accept(); // F1 with a modifier held does nothing
        return;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // As the Menu key: the context menu of the control with the focus, at
        // its cursor; a control without a menu of its own passes it on to
        // the dialog.
        QWidget* target = focusWidget() ? focusWidget() : this;
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), event->modifiers());
        QApplication::sendEvent(target, &menu);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
