#include "framework/Dialog.h"

#include "framework/FailureGuard.h"
#include "framework/WinApp.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QVariant>

namespace {

const char* const kCtrlIdProperty = "dlgCtrlId";

// value * numerator / denominator, rounded to nearest (halves away from zero).
int ScaleRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

QFont TemplateFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace

QRect MapDialogRect(const QFont& font, const QRect& dialogUnits)
{
    const QFontMetrics metrics(font);
    // The average character width is that of the 52 Latin letters, rounded,
    // as dialog templates have always measured it; a font's own average
    // (which counts narrow digits and punctuation) runs short, and texts
    // laid out for the template would be cut.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int baseX = (letters / 26 + 1) / 2; // four horizontal units
    const int baseY = metrics.height();       // eight vertical units
    return QRect(ScaleRounded(dialogUnits.x(), baseX, 4), ScaleRounded(dialogUnits.y(), baseY, 8),
                 ScaleRounded(dialogUnits.width(), baseX, 4), ScaleRounded(dialogUnits.height(), baseY, 8));
}

CDialog::CDialog(int templateId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_templateId(templateId)
{
    setFont(TemplateFont());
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

void CDialog::SetDlgCtrlID(QWidget* control, int id)
{
    control->setProperty(kCtrlIdProperty, id);
}

void CDialog::PlaceControl(QWidget* control, int x, int y, int width, int height)
{
    control->setGeometry(MapDialogRect(font(), QRect(x, y, width, height)));
}

void CDialog::SetClientSize(int width, int height)
{
    setFixedSize(MapDialogRect(font(), QRect(0, 0, width, height)).size());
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
    QDialog::keyPressEvent(event);
}
