// Dialog units: the template font is the desktop's, and a text that its
// font's units leave too narrow widens them for the whole template.
#include "desktop/qt/Dialog.h"

#include "support/GuiFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// A dialog with one static text and one button, placed from a template.
class TemplateDialog : public CDialog
{
public:
    TemplateDialog(const QString& text, int textWidth)
        : CDialog(4243, nullptr)
    {
        SetClientSize(200, 60);
        label = new QLabel(text, this);
        PlaceControl(label, 5, 5, textWidth, 8);
        button = new QPushButton(QStringLiteral("OK"), this);
        PlaceControl(button, 140, 40, 50, 14);
        icon = new QLabel(this);
        icon->resize(32, 32);
        PlaceControlAt(icon, 11, 20);
        FitUnitToTexts();
    }

    QLabel* label;
    QPushButton* button;
    QLabel* icon;
};

class DialogUnitTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_savedFont = QApplication::font();
    }
    void TearDown() override
    {
        QApplication::setFont(m_savedFont);
        GuiFixture::TearDown();
    }

    QFont m_savedFont;
};

} // namespace

TEST(MapDialogRect, MapsTheEdgesToTheNearestPixel)
{
    const DialogUnit unit{1.75, 1.875}; // a 7-pixel average width, a 15-pixel line
    EXPECT_EQ(MapDialogRect(unit, QRect(0, 0, 4, 8)), QRect(0, 0, 7, 15));
    EXPECT_EQ(MapDialogRect(unit, QRect(188, 7, 50, 14)), QRect(329, 13, 88, 26));
    // 1.75 to 376.25: the edges 2 and 376, not a width of 374.5 rounded up.
    EXPECT_EQ(MapDialogRect(unit, QRect(1, 0, 214, 0)), QRect(2, 0, 374, 0));
    // A control that ends where the client area ends ends there in pixels.
    EXPECT_EQ(MapDialogRect(unit, QRect(5, 70, 250, 11)).right(),
              MapDialogRect(unit, QRect(0, 0, 255, 1)).right());
}

TEST_F(DialogUnitTest, TheTemplateFontIsTheDesktopsFont)
{
    QFont desktop(QStringLiteral("DejaVu Sans"));
    desktop.setPointSizeF(13);
    QApplication::setFont(desktop);
    TemplateDialog dialog(QStringLiteral("Short"), 60);
    EXPECT_EQ(dialog.font(), desktop);
    EXPECT_EQ(dialog.font().pointSizeF(), 13);
    // A text with room to spare keeps the font's own unit.
    const DialogUnit unit = DialogUnitOf(desktop);
    EXPECT_EQ(dialog.GetDialogUnit().width, unit.width);
    EXPECT_EQ(dialog.GetDialogUnit().height, unit.height);
    EXPECT_EQ(dialog.label->geometry(), MapDialogRect(unit, QRect(5, 5, 60, 8)));
    EXPECT_EQ(dialog.size(), MapDialogRect(unit, QRect(0, 0, 200, 60)).size());
}

TEST_F(DialogUnitTest, ATextTooWideForItsWidthWidensTheWholeTemplate)
{
    const QString text = QStringLiteral("WWWW WWWW WWWW WWWW");
    TemplateDialog dialog(text, 30);
    const DialogUnit font = DialogUnitOf(dialog.font());
    const DialogUnit unit = dialog.GetDialogUnit();
    EXPECT_GT(unit.width, font.width);
    EXPECT_EQ(unit.height, font.height);

    // The text shows whole, and every other control and the client area
    // keep their places in the template's proportions.
    EXPECT_GE(dialog.label->width(), dialog.label->sizeHint().width());
    EXPECT_GE(dialog.label->width(), dialog.label->fontMetrics().horizontalAdvance(text));
    EXPECT_EQ(dialog.label->geometry(), dialog.MapDialogRect(QRect(5, 5, 30, 8)));
    EXPECT_EQ(dialog.button->geometry(), dialog.MapDialogRect(QRect(140, 40, 50, 14)));
    EXPECT_EQ(dialog.size(), dialog.MapDialogRect(QRect(0, 0, 200, 60)).size());
    // A control that sizes itself keeps its size at its new place.
    EXPECT_EQ(dialog.icon->geometry(),
              QRect(dialog.MapDialogRect(QRect(11, 20, 0, 0)).topLeft(), QSize(32, 32)));
}
