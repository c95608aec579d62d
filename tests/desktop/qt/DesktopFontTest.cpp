// The dialogs in the desktop's font: at the fonts that desktops use, at
// several sizes, nothing is cut and every control stays inside its window.
// CTest runs these tests once more at twice the scale (QT_SCALE_FACTOR=2).
#include "desktop/qt/AboutBox.h"
#include "support/MainDialogFixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <ostream>

namespace {

struct DesktopFont {
    const char* family;
    qreal points;
};

// GoogleTest finds this by argument lookup, so a failing case names its font, as in "Noto Sans 10
// pt", instead of dumping the struct's bytes.
void PrintTo(const DesktopFont& font, std::ostream* out)
{
    *out << font.family << " " << font.points << " pt";
}

class DesktopFontTest : public MainDialogFixture, public testing::WithParamInterface<DesktopFont>
{
protected:
    void SetUp() override
    {
        // Saved before anything can fail: TearDown runs even after the ASSERT below has ended
        // SetUp, and it puts this font back for the tests that follow.
        m_savedFont = QApplication::font();
        QFont desktop(QString::fromLatin1(GetParam().family));
        desktop.setPointSizeF(GetParam().points);
        QApplication::setFont(desktop);
        // The font must be there: a fallback would test another font.
        ASSERT_EQ(QFontInfo(desktop).family(), desktop.family()) << "install the font (tools/setup)";
        // Comes after setFont, so that whatever the base fixture sets up already meets the
        // desktop's font.
        MainDialogFixture::SetUp();
    }
    void TearDown() override
    {
        MainDialogFixture::TearDown();
        QApplication::setFont(m_savedFont);
    }

    QFont m_savedFont;
};

// Whether a control shows its whole text; says which and why not.
testing::AssertionResult ShowsItsWholeText(QWidget* control)
{
    const QFontMetrics metrics = control->fontMetrics();
    QString text;
    // The full width counts as room; only the button branch takes something off it.
    int room = control->width();
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty())
            return testing::AssertionSuccess(); // the icon
        text = label->text();
        // A label's size hint covers its margins as well as its text, so it is compared with the
        // whole width and height.
        needed = label->sizeHint().width();
        if (label->sizeHint().height() > label->height())
            return testing::AssertionFailure() << '"' << text.toStdString() << "\" is cut at the bottom";
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        text = button->text();
        // The margin is taken off on both sides: with a margin of 6, a button 75 pixels wide has
        // 63 for its text.
        room -= 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        needed = metrics.horizontalAdvance(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        text = group->title();
        // Two average characters are added for the title's inset in the frame; at an average width
        // of 7 the title needs 14 pixels more than its text.
        needed = metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth();
    } else {
        // Other kinds of control pass here unmeasured; the caller still checks that they lie
        // inside the window.
        return testing::AssertionSuccess();
    }
    if (needed > room)
        return testing::AssertionFailure()
            << '"' << text.toStdString() << "\" needs " << needed << " pixels and has " << room;
    return testing::AssertionSuccess();
}

void ExpectEverythingShows(CDialog& dialog)
{
    EXPECT_EQ(dialog.font(), QApplication::font()) << "the template font is the desktop's";
    const QRect client(QPoint(0, 0), dialog.size());
    // Direct children only, because geometry() is relative to the parent and so shares the client
    // rectangle's origin. In a client 400 pixels wide, a control at 350 may be 50 wide but not 51.
    for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        EXPECT_TRUE(ShowsItsWholeText(control));
        EXPECT_TRUE(client.contains(control->geometry())) << control->metaObject()->className();
    }
}

} // namespace

TEST_P(DesktopFontTest, NothingIsCut)
{
    {
        SCOPED_TRACE("main dialog");
        ExpectEverythingShows(*m_dialog);
    }
    {
        SCOPED_TRACE("About box");
        CAboutBox about;
        ExpectEverythingShows(about);
        // The longest line, by name.
        const QString longest =
            QStringLiteral("Users may use it for a parental control purpose or a private purpose.");
        QLabel* line = nullptr;
        for (QLabel* label : about.findChildren<QLabel*>())
            if (label->text() == longest)
                line = label;
        // Also fails when the wording in the About box no longer matches, and stops before the
        // null pointer is used.
        ASSERT_NE(line, nullptr);
        EXPECT_LE(line->fontMetrics().horizontalAdvance(longest), line->width());
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DesktopFontTest,
                         testing::Values(DesktopFont{"DejaVu Sans", 8}, DesktopFont{"DejaVu Sans", 9},
                                         DesktopFont{"DejaVu Sans", 10}, DesktopFont{"DejaVu Sans", 11},
                                         DesktopFont{"Noto Sans", 9}, DesktopFont{"Noto Sans", 10},
                                         DesktopFont{"Noto Sans", 12}, DesktopFont{"Cantarell", 10},
                                         DesktopFont{"Cantarell", 11}, DesktopFont{"Cantarell", 13}),
                         [](const testing::TestParamInfo<DesktopFont>& info) {
                             // Test names may hold no spaces and must differ, so "DejaVu Sans" at
                             // 8 becomes DejaVuSans8. The cast drops fractions: 9 and 9.5 points
                             // of one family would collide.
                             std::string name = info.param.family;
                             std::erase(name, ' ');
                             return name + std::to_string(static_cast<int>(info.param.points));
                         });
