/*
 * Checks the About box against the dialog template it is built from, then its icon, then the ways
 * of closing it. The expected texts, positions and sizes are read from the template at run time
 * and mapped to pixels by the box itself, so the tests hold no layout numbers of their own. The
 * closing tests run once for each entry of a parameter table, and a ModalDriver set up beforehand
 * acts on the box while it is open.
 */
#include "desktop/qt/AboutBox.h"

#include "desktop/DialogTemplate.h"
#include "desktop/qt/ProgramIcon.h"
#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <vector>

namespace {

class AboutBoxTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because m_dialog belongs to that fixture; the closing tests later
        // expect the main dialog to be visible still.
        MainDialogFixture::SetUp();
        m_dialog->show();
    }
};

// The result is in the template's own units, so callers pass it through MapDialogRect before
// comparing it with a widget's geometry.
QRect RectOf(const TemplateControl& control)
{
    return QRect(control.x, control.y, control.cx, control.cy);
}

} // namespace

TEST_F(AboutBoxTest, FollowsItsTemplate)
{
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(tmpl, nullptr);
    // The template: the icon, the static texts and OK among them.
    const TemplateControl* iconControl = nullptr;
    const TemplateControl* okControl = nullptr;
    std::vector<const TemplateControl*> texts;
    for (const TemplateControl& control : tmpl->controls) {
        if (control.icon != 0)
            iconControl = &control;
        else if (control.id == IDOK)
            okControl = &control;
        else
            texts.push_back(&control);
    }
    // Beyond fixing the order, this makes sure the loop has set iconControl, which is dereferenced
    // below.
    ASSERT_EQ(tmpl->controls.front().icon, IDI_MAIN);
    ASSERT_NE(okControl, nullptr);

    CAboutBox box;
    // The box was constructed without a parent argument, yet has to find the main dialog by
    // itself.
    EXPECT_EQ(box.parentWidget(), m_dialog.get()); // the main window owns it
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8(tmpl->caption));
    const QSize client = box.MapDialogRect(QRect(0, 0, tmpl->cx, tmpl->cy)).size();
    // Equal minimum and maximum sizes keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), client);
    EXPECT_EQ(box.maximumSize(), client);

    QList<QLabel*> labels = box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // OK is a button, not a label, so the labels are the texts plus the icon. Once the icon is
    // taken off the front, labels[i] belongs to texts[i].
    ASSERT_EQ(labels.size(), texts.size() + 1);

    // The icon control at its corner, sized to the icon at the large icon size.
    QLabel* icon = labels.takeFirst();
    const int large = box.style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, &box);
    // Only the corner comes from the template, hence the 1 by 1 rectangle; the size comes from the
    // style.
    EXPECT_EQ(icon->geometry(),
              QRect(box.MapDialogRect(QRect(iconControl->x, iconControl->y, 1, 1)).topLeft(),
                    QSize(large, large)));
    EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(large, large));

    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]->text);
        QLabel* label = labels[static_cast<qsizetype>(i)];
        EXPECT_EQ(label->text(), QString::fromUtf8(texts[i]->text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->geometry(), box.MapDialogRect(RectOf(*texts[i])));
    }
    // Our own two lines are chosen to fit their template widths.
    for (QLabel* ours : {labels[1], labels[7]})
        EXPECT_LE(ours->fontMetrics().horizontalAdvance(ours->text()), ours->width())
            << ours->text().toStdString();

    auto* ok = qobject_cast<QPushButton*>(box.GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QString::fromUtf8(okControl->text));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), box.MapDialogRect(RectOf(*okControl)));
    // OK is the only tab stop.
    for (QWidget* child : box.findChildren<QWidget*>()) {
        // The search includes nested children. Only the tab bit is tested, so a child that takes
        // focus by click alone would pass.
        if (child != ok) {
            EXPECT_EQ(child->focusPolicy() & Qt::TabFocus, 0) << child->metaObject()->className();
        }
    }
    // In template order: the icon, two texts, OK, the other texts.
    const QWidgetList children = box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), tmpl->controls.size());
    // okControl points into the template's array, so the subtraction gives its index, which must
    // also be the button's place among the children.
    EXPECT_EQ(children[okControl - tmpl->controls.data()], ok);
}

// The icon at the large icon size in the screen's pixels (twice as many at
// 2x): the image made for that size, not one scaled up.
TEST_F(AboutBoxTest, DrawsTheIconFromTheImageOfItsOwnSize)
{
    CAboutBox box;
    QLabel* icon = box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(icon, nullptr);
    const int large = box.style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, &box);
    // For example, a large size of 32 at a ratio of 2 gives 64 pixels.
    const int pixels = qRound(large * box.devicePixelRatioF());
    ASSERT_TRUE(kProgramIconSizes.contains(pixels)) << pixels;
    const QPixmap drawn = icon->pixmap();
    EXPECT_EQ(drawn.size(), QSize(pixels, pixels));
    const QImage made(QStringLiteral(":/icons/quorvel-%1.png").arg(pixels));
    // QImage's comparison also takes the format into account, so both sides are converted to the
    // same one first.
    EXPECT_EQ(drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              made.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Each way of closing the box, from each way of opening it.
struct AboutClosing {
    const char* name;
    ModalDriver::Action close;
    int result;
};
// GoogleTest finds this overload by the parameter's type and prints the name instead of raw bytes.
void PrintTo(const AboutClosing& closing, std::ostream* out)
{
    *out << closing.name;
}

// WithParamInterface adds only GetParam, as AboutBoxTest already brings in testing::Test.
class AboutClosingTest : public AboutBoxTest, public testing::WithParamInterface<AboutClosing>
{};

TEST_P(AboutClosingTest, ClosesAndLeavesTheMainDialogAsItWas)
{
    // With this key Encrypt is expected to stay disabled, so a box that disturbed the field or the
    // button would show in the checks below.
    m_dialog->m_editKey->setText(QStringLiteral("short"));
    const auto openAndClose = [&](const std::function<void()>& open) {
        bool focusOnOk = false;
        bool mainBlocked = false;
        // The driver has to exist before open() is called, since a modal box keeps that call from
        // returning until something closes it. Focus and modality are noted inside the callback,
        // while the box is still up, and checked afterwards.
        ModalDriver driver([&](QWidget* box) {
            focusOnOk = box->focusWidget() == static_cast<CDialog*>(box)->GetDlgItem(IDOK);
            mainBlocked = box->isModal() && box->parentWidget() == m_dialog.get();
            GetParam().close(box);
        });
        open();
        EXPECT_TRUE(driver.Fired());
        EXPECT_TRUE(focusOnOk);
        EXPECT_TRUE(mainBlocked);
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->m_editKey->text(), "short");
        EXPECT_FALSE(m_dialog->GetDlgItem(IDC_ENCRYPT)->isEnabled());
    };
    {
        SCOPED_TRACE("Help button");
        openAndClose([&] { QTest::mouseClick(m_dialog->GetDlgItem(IDC_HELPBTN), Qt::LeftButton); });
    }
    {
        SCOPED_TRACE("About entry");
        openAndClose([&] { m_dialog->OnSysCommand(IDM_ABOUT); });
    }
    {
        // The two routes above don't hand back the box's result, so here it is run directly.
        SCOPED_TRACE("result");
        CAboutBox box;
        ModalDriver driver(GetParam().close);
        EXPECT_EQ(box.exec(), GetParam().result);
    }
    m_dialog->hide();
}

// The last argument turns each entry's name into the test's suffix, so names must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutClosingTest,
    testing::Values(AboutClosing{"OkClicked",
                                 [](QWidget* b) { ModalDriver::ClickButton(b, QStringLiteral("OK")); },
                                 QDialog::Accepted},
                    AboutClosing{"Enter", ModalDriver::PressKey(Qt::Key_Return), QDialog::Accepted},
                    AboutClosing{"Space", ModalDriver::PressKey(Qt::Key_Space), QDialog::Accepted},
                    AboutClosing{"Escape", ModalDriver::PressKey(Qt::Key_Escape), QDialog::Rejected},
                    AboutClosing{"CloseBox", ModalDriver::CloseBox, QDialog::Rejected}),
    [](const testing::TestParamInfo<AboutClosing>& info) { return std::string(info.param.name); });
