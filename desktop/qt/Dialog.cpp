#include "desktop/qt/Dialog.h"

#include "desktop/qt/FailureGuard.h"
#include "desktop/qt/WinApp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QVariant>

namespace {

const char* const kCtrlIdProperty = "dlgCtrlId";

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
                CommandSource::Menu);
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
