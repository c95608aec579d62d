/*
 * Drives the main dialog with synthetic keys, clicks and events and checks its layout, icon, key
 * rule, focus order, ways of closing, About box and recovery from an error. The tests work on
 * m_dialog, which comes from the fixture's base class, and those that depend on the focus call
 * ShowActive first. A modal box or chooser opens inside the call that triggers it, so a
 * ModalDriver, a MessageBoxHook or a replacement for m_chooseFiles has to be in place before that
 * call. Two parameterized suites run tables of edits and of closing actions through one test body
 * each.
 */
#include "desktop/qt/FileLockDialog.h"

#include "core/FileException.h"
#include "desktop/DialogTemplate.h"
#include "desktop/qt/AboutBox.h"
#include "desktop/qt/MessageBox.h"
#include "desktop/qt/ProgramIcon.h"
#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QWindow>

#include <cerrno>

namespace {

// Base of the plain tests and of both parameterized suites. GoogleTest makes a new fixture object
// for each test, so m_choosers starts at zero every time.
class MainDialogTest : public MainDialogFixture
{
protected:
    // Shows the dialog and waits until it is the active window, because a widget gets the focus
    // only inside an active one. The ASSERT leaves just this helper: on a timeout the failure is
    // recorded and the calling test runs on.
    void ShowActive()
    {
        m_dialog->show();
        m_dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    // Null when the number belongs to no control or to one that is not a push button. The tests
    // use the result unchecked, so pass only numbers of push buttons.
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(m_dialog->GetDlgItem(id)); }
    // Asks the whole application, not just the dialog, and is null while none of its widgets has
    // the focus.
    QWidget* Focus() const { return QApplication::focusWidget(); }

    // The batch's chooser, answered with Cancel: counts how often a command
    // asked for files.
    void CountChoosers()
    {
        // The lambda counts through this fixture, so it must not be called after the fixture is
        // gone. The empty list is what stands for Cancel.
        m_dialog->m_chooseFiles = [this](QWidget*) {
            ++m_choosers;
            return QStringList();
        };
    }

    int m_choosers = 0;
};

// Reads the text by control type, since a group box calls it a title. Other controls, such as the
// key field, give a null string, which compares equal to an empty template text.
QString TextOf(QWidget* control)
{
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return {};
}

// The dialog's controls (child widgets that are not windows), in creation order.
QWidgetList Controls(QWidget* dialog)
{
    // Direct children only: a recursive search would also return widgets that the controls create
    // inside themselves, and the list would no longer match the template one to one.
    QWidgetList controls;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            controls.append(child);
    return controls;
}

} // namespace

// Compares the dialog built from the template with the template itself, so a change to the
// template needs no change here unless it touches the key field, the buttons or the handed-files
// line.
TEST_F(MainDialogTest, FollowsItsTemplate)
{
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_MAIN);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(m_dialog->windowTitle(), QString::fromUtf8(tmpl->caption));
    // The expected pixels come from the dialog's own mapping, so the check holds at any font size.
    // Minimum and maximum both equal to the client size mean that the user can't resize the
    // dialog.
    const QSize client = m_dialog->MapDialogRect(QRect(0, 0, tmpl->cx, tmpl->cy)).size();
    EXPECT_EQ(m_dialog->minimumSize(), client);
    EXPECT_EQ(m_dialog->maximumSize(), client);
    const Qt::WindowFlags flags = m_dialog->windowFlags();
    // The mask joins the three hints, so a single one of them being set fails the check.
    EXPECT_FALSE(
        flags
        & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    // The controls in template order, each at its rectangle, with its text
    // and number.
    const QWidgetList controls = Controls(m_dialog.get());
    // An ASSERT, because the loop below uses the template's index on this list.
    ASSERT_EQ(controls.size(), tmpl->controls.size());
    for (std::size_t i = 0; i < tmpl->controls.size(); ++i) {
        const TemplateControl& expected = tmpl->controls[i];
        SCOPED_TRACE(expected.text);
        QWidget* control = controls[static_cast<qsizetype>(i)];
        EXPECT_EQ(TextOf(control), QString::fromUtf8(expected.text));
        EXPECT_EQ(control->geometry(),
                  m_dialog->MapDialogRect(QRect(expected.x, expected.y, expected.cx, expected.cy)));
        // The number -1 marks controls that are not looked up by number, so only the others must
        // be found again through GetDlgItem.
        if (expected.id != -1) {
            EXPECT_EQ(m_dialog->GetDlgItem(expected.id), control);
        }
        EXPECT_TRUE(control->isEnabled());
        // The line naming handed files waits hidden until there are some.
        EXPECT_EQ(control->isVisibleTo(m_dialog.get()), (expected.style & 0x10000000) != 0); // WS_VISIBLE
    }
    // isVisibleTo asks whether the control would show along with the dialog, so it also works
    // before the dialog is shown, when isVisible is false for every control.
    EXPECT_FALSE(m_dialog->GetDlgItem(IDC_HANDED_FILES)->isVisibleTo(m_dialog.get()));

    EXPECT_EQ(m_dialog->m_editKey, m_dialog->GetDlgItem(IDC_KEY));
    EXPECT_EQ(m_dialog->m_editKey->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Button(IDC_ENCRYPT)->isDefault());
    // An auto-default button becomes the default while it has the focus, which lets Enter press
    // it, but only Encrypt starts out as the default.
    for (int id : {IDCANCEL, IDC_DECRYPT, IDC_HELPBTN}) {
        EXPECT_FALSE(Button(id)->isDefault());
        EXPECT_TRUE(Button(id)->autoDefault());
    }
    // No control carries the usual OK number: the default button is Encrypt, under a number of its
    // own.
    EXPECT_EQ(m_dialog->GetDlgItem(IDOK), nullptr);
}

// The window icon carries the image of every size, for the title bar, the
// task switcher and the dock alike.
TEST_F(MainDialogTest, WindowIconCarriesEverySize)
{
    // Set right after the first paint.
    ShowActive();
    // Waiting runs the event loop, which the paint needs, and ends as soon as the icon is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dialog->windowIcon().isNull(); }, 5000));
    m_dialog->hide();
    const QIcon icon = m_dialog->windowIcon();
    // Equal cache keys mean that the window uses the very icon held in m_hIcon, not another one
    // that looks the same.
    EXPECT_EQ(icon.cacheKey(), m_dialog->m_hIcon.cacheKey());
    QList<QSize> expected;
    for (int size : kProgramIconSizes)
        expected << QSize(size, size);
    // Lists are compared in order, so the sizes must have been added in the order of
    // kProgramIconSizes.
    EXPECT_EQ(icon.availableSizes(), expected);
    for (int size : kProgramIconSizes) {
        const QImage made(QStringLiteral(":/icons/quorvel-%1.png").arg(size));
        // Both sides are brought to one pixel format because QImage treats images of different
        // formats as unequal. The ratio 1.0 keeps a scaled screen from yielding a larger pixmap.
        EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  made.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << size;
    }
}

TEST_F(MainDialogTest, KeyFieldShowsAnAsteriskForEachCharacter)
{
    QLineEdit* field = m_dialog->m_editKey;
    EXPECT_EQ(field->displayText(), QStringLiteral("********")); // brisonet
    // Two letters, an accented letter of two bytes and a space: four characters in five bytes. The
    // mask shows four asterisks, so it counts characters, whereas the rule for Encrypt counts
    // bytes.
    field->setText(QString::fromUtf8("ab\xC3\xA9 "));
    EXPECT_EQ(field->displayText(), QStringLiteral("****"));
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), '*');
    // Only the field is masked with it: the rest of the dialog keeps the
    // application's style.
    EXPECT_EQ(m_dialog->style(), QApplication::style());
    // The field has a proxy style of its own around a base style. The base is compared with the
    // application's style by name, so it may be a separate object of the same kind.
    auto* fieldStyle = qobject_cast<QProxyStyle*>(field->style());
    ASSERT_NE(fieldStyle, nullptr);
    EXPECT_EQ(fieldStyle->baseStyle()->name(), QApplication::style()->name());
}

// What a screen reader is told (AT-SPI takes it from here; tools/check-accessibility
// reads it back from the AT-SPI tree under a real X server).
TEST_F(MainDialogTest, ScreenReaderNamesTheKeyFieldByItsLabel)
{
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(m_dialog->m_editKey);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Key (8 characters):"));
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_TRUE(field->state().passwordEdit);
    EXPECT_NE(field->text(QAccessible::Value), QStringLiteral("brisonet")) << "the key is read out";
    // Each relation is a pair whose first part is the related object, here the label that names
    // the field.
    const auto labelledBy = field->relations(QAccessible::Label);
    ASSERT_EQ(labelledBy.size(), 1);
    EXPECT_EQ(labelledBy[0].first->text(QAccessible::Name), QStringLiteral("Key (8 characters):"));

    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(m_dialog.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Tarnwell"));
    EXPECT_TRUE(dialog->text(QAccessible::Description).contains(QStringLiteral("not encryption")))
        << dialog->text(QAccessible::Description).toStdString();
}

TEST_F(MainDialogTest, ShowsItsTitleUnchanged)
{
    // The native window behind windowHandle exists only once the dialog has been shown, and the
    // title checked is the one that window received.
    ShowActive();
    ASSERT_NE(m_dialog->windowHandle(), nullptr);
    EXPECT_EQ(m_dialog->windowHandle()->title(), "Tarnwell");
    m_dialog->hide();
}

TEST_F(MainDialogTest, KeyFieldTakesTextOfAnyLength)
{
    // Longer than QLineEdit's default limit of 32767 characters, so the text would come back cut
    // if the dialog left that limit in place. ReadKey still hands on just the first eight bytes.
    const QString longKey(40000, QLatin1Char('k'));
    m_dialog->m_editKey->setText(longKey);
    EXPECT_EQ(m_dialog->m_editKey->text(), longKey);
    EXPECT_EQ(m_dialog->ReadKey(), "kkkkkkkk");
}

TEST_F(MainDialogTest, OpensWithEncryptFocusedAndCentred)
{
    EXPECT_EQ(m_dialog->m_editKey->text(), "brisonet");
    ShowActive();
    // The built-in key has eight characters, so Encrypt is enabled from the start and can take the
    // focus.
    EXPECT_EQ(Focus(), Button(IDC_ENCRYPT));
    EXPECT_TRUE(Button(IDC_ENCRYPT)->isEnabled());
    const QRect screen = m_dialog->screen()->availableGeometry();
    // The distance adds the horizontal and vertical offsets, so one pixel off in each direction,
    // as rounding to whole pixels can cause, still passes.
    EXPECT_LE((m_dialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    m_dialog->hide();
}

// ---- The key rule ---------------------------------------------------------

struct KeyEdit {
    // Ends up in the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    QString start;                        // the field's text before
    std::function<void(QLineEdit*)> edit; // what the user does
    bool encryptEnabled;
    std::string key; // what ReadKey hands on
};

// GoogleTest finds this overload by argument lookup, so it must stay in the namespace of KeyEdit.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const KeyEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

class KeyRuleTest : public MainDialogTest, public testing::WithParamInterface<KeyEdit>
{};

// Applies one edit and checks both results of the rule: Encrypt is enabled at exactly eight bytes,
// while ReadKey returns at most the first eight, whatever the state of the button.
TEST_P(KeyRuleTest, EncryptFollowsTheLengthInBytes)
{
    ShowActive();
    QLineEdit* field = m_dialog->m_editKey;
    // Puts the cursor behind the start text with nothing selected, so that Backspace removes the
    // last character and typed text is appended.
    field->setText(GetParam().start);
    field->setFocus();
    field->end(false);
    GetParam().edit(field);
    EXPECT_EQ(Button(IDC_ENCRYPT)->isEnabled(), GetParam().encryptEnabled) << field->text().toStdString();
    EXPECT_EQ(m_dialog->ReadKey(), GetParam().key);
    // The other buttons don't depend on the key's length.
    for (int id : {IDC_DECRYPT, IDC_HELPBTN, IDCANCEL})
        EXPECT_TRUE(Button(id)->isEnabled());
    m_dialog->hide();
}

// Types text key by key; a character beyond ASCII arrives as a key that
// carries the character as its text, as an input method delivers it.
void Type(QLineEdit* field, const QString& text)
{
    // Goes by UTF-16 units, so a character outside the basic plane would arrive as two separate
    // halves. The texts used here have none.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Each row is name, start text, edit, whether Encrypt is enabled, and the key read. NinthTyped
// makes nine bytes: Encrypt goes off, and the key is still the first eight. In EightCharsNineBytes
// seven letters and a two-byte character also make nine, and the cut after eight leaves only the
// first byte of that character.
INSTANTIATE_TEST_SUITE_P(
    Edits, KeyRuleTest,
    testing::Values(
        KeyEdit{"Empty", "x", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Backspace); }, false, ""},
        KeyEdit{"SevenTyped", "", [](QLineEdit* f) { Type(f, "abcdefg"); }, false, "abcdefg"},
        KeyEdit{"EightTyped", "", [](QLineEdit* f) { Type(f, "abcdefgh"); }, true, "abcdefgh"},
        KeyEdit{"NinthTyped", "abcdefgh", [](QLineEdit* f) { Type(f, "i"); }, false, "abcdefgh"},
        KeyEdit{"OneDeleted", "abcdefgh", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Backspace); }, false,
                "abcdefg"},
        KeyEdit{"DeletedAndRetyped", "abcdefgh",
                [](QLineEdit* f) {
                    // Goes from eight to seven and back to eight, so Encrypt has to come on again
                    // after it was switched off.
                    QTest::keyClick(f, Qt::Key_Backspace);
                    Type(f, "z");
                },
                true, "abcdefgz"},
        KeyEdit{"SpacesCount", "", [](QLineEdit* f) { Type(f, "        "); }, true, "        "},
        KeyEdit{"PastedIntoEmpty", "",
                [](QLineEdit* f) {
                    // A paste changes the text in a single step from zero to eight characters,
                    // without passing through the lengths between.
                    QGuiApplication::clipboard()->setText(QStringLiteral("pasted12"));
                    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
                },
                true, "pasted12"},
        KeyEdit{"SelectedAndDeleted", "abcdefgh",
                [](QLineEdit* f) {
                    // The opposite jump, from eight characters to none in one change.
                    f->selectAll();
                    QTest::keyClick(f, Qt::Key_Delete);
                },
                false, ""},
        // Counted in bytes of the locale's encoding (UTF-8): "é" is two.
        KeyEdit{"SevenCharsEightBytes", "",
                [](QLineEdit* f) { Type(f, QString::fromUtf8("abcdef\xC3\xA9")); }, true, "abcdef\xC3\xA9"},
        KeyEdit{"EightCharsNineBytes", "",
                [](QLineEdit* f) { Type(f, QString::fromUtf8("abcdefg\xC3\xA9")); }, false, "abcdefg\xC3"}),
    [](const testing::TestParamInfo<KeyEdit>& info) { return std::string(info.param.name); });

// ---- Keyboard -------------------------------------------------------------

TEST_F(MainDialogTest, TabVisitsTheEnabledTabStopsInTemplateOrder)
{
    // Starts at Encrypt and goes once round: the fifth Tab is back where the first began.
    ShowActive();
    const QList<QWidget*> withEncrypt = {Button(IDCANCEL), m_dialog->m_editKey, Button(IDC_DECRYPT),
                                         Button(IDC_HELPBTN), Button(IDC_ENCRYPT)};
    ASSERT_EQ(Focus(), Button(IDC_ENCRYPT));
    for (QWidget* next : withEncrypt) {
        // The focus is read anew in each turn, so the key goes to the widget the previous Tab
        // reached.
        QTest::keyClick(Focus(), Qt::Key_Tab);
        EXPECT_EQ(Focus(), next) << TextOf(next).toStdString();
    }

    // Without Encrypt, the key field's neighbours are Decrypt and Exit.
    m_dialog->m_editKey->setFocus();
    // Takes the built-in key down to seven characters, which disables Encrypt. A disabled button
    // is passed over, so Tab goes from Exit straight to the key field, and Shift+Tab goes back the
    // same way.
    QTest::keyClick(m_dialog->m_editKey, Qt::Key_Backspace);
    ASSERT_FALSE(Button(IDC_ENCRYPT)->isEnabled());
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button(IDC_DECRYPT));
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button(IDC_HELPBTN));
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button(IDCANCEL));
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), m_dialog->m_editKey);
    QTest::keyClick(Focus(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), Button(IDCANCEL));
    m_dialog->hide();
}

TEST_F(MainDialogTest, EnterInTheKeyFieldPressesEncryptOnlyWhileEnabled)
{
    ShowActive();
    // Counts the button's clicked signals, so a press shows up even if the command behind it does
    // nothing visible.
    QSignalSpy encrypt(Button(IDC_ENCRYPT), &QPushButton::clicked);
    QLineEdit* field = m_dialog->m_editKey;
    field->setFocus();

    // Seven characters keep Encrypt disabled. Enter must then neither press it nor close the
    // dialog.
    field->setText(QStringLiteral("seven77"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(encrypt.count(), 0);
    EXPECT_TRUE(m_dialog->isVisible());

    // Eight characters: Enter runs Encrypt, whose chooser the user cancels.
    field->setText(QStringLiteral("eight888"));
    // Set before the key press, as the command runs and asks for files before keyClick returns.
    CountChoosers();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(encrypt.count(), 1);
    EXPECT_EQ(m_choosers, 1);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(field->text(), "eight888");
    m_dialog->hide();
}

TEST_F(MainDialogTest, EnterOnAFocusedButtonPressesThatButton)
{
    ShowActive();
    // With Encrypt disabled by the short key, the test also shows that Decrypt gets as far as the
    // chooser with seven characters.
    m_dialog->m_editKey->setText(QStringLiteral("seven77"));
    QSignalSpy decrypt(Button(IDC_DECRYPT), &QPushButton::clicked);
    QSignalSpy encrypt(Button(IDC_ENCRYPT), &QPushButton::clicked);
    Button(IDC_DECRYPT)->setFocus();
    CountChoosers();
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(decrypt.count(), 1);
    EXPECT_EQ(encrypt.count(), 0);
    EXPECT_EQ(m_choosers, 1);
    m_dialog->hide();
}

// Every way of closing the main dialog ends its modal run with "cancel".
struct Closing {
    // Used as the suffix of the test's name, under the same limits as the names of the edits.
    const char* name;
    ModalDriver::Action action;
};
void PrintTo(const Closing& closing, std::ostream* out)
{
    *out << closing.name;
}

class ClosingTest : public MainDialogTest, public testing::WithParamInterface<Closing>
{};

TEST_P(ClosingTest, EndsTheDialog)
{
    // exec blocks until the dialog closes, so the driver has to exist beforehand and act from
    // inside the modal loop.
    ModalDriver driver(GetParam().action);
    EXPECT_EQ(m_dialog->exec(), QDialog::Rejected);
    EXPECT_TRUE(driver.Fired());
    EXPECT_FALSE(m_dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    testing::Values(Closing{"Escape", ModalDriver::PressKey(Qt::Key_Escape)},
                    Closing{"EscapeInKeyField",
                            [](QWidget* d) {
                                // The key field gets the focus first, to show that a line edit
                                // doesn't keep Escape from the dialog.
                                static_cast<CFileLockDialog*>(d)->m_editKey->setFocus();
                                ModalDriver::SendKey(d, Qt::Key_Escape);
                            }},
                    Closing{"CloseBox", ModalDriver::CloseBox},
                    Closing{"ExitClicked",
                            [](QWidget* d) { ModalDriver::ClickButton(d, QStringLiteral("Exit")); }},
                    Closing{"EnterOnExit",
                            [](QWidget* d) {
                                // Enter goes to a focused auto-default button. Without this line
                                // it would mean Encrypt, the default.
                                static_cast<CDialog*>(d)->GetDlgItem(IDCANCEL)->setFocus();
                                ModalDriver::SendKey(d, Qt::Key_Return);
                            }},
                    Closing{"SpaceOnExit",
                            [](QWidget* d) {
                                static_cast<CDialog*>(d)->GetDlgItem(IDCANCEL)->setFocus();
                                ModalDriver::SendKey(d, Qt::Key_Space);
                            }}),
    [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

// ---- The About entry ------------------------------------------------------

TEST_F(MainDialogTest, OtherWindowMenuCommandsAreLeftToTheDefault)
{
    ShowActive();
    // Closes a box should one of the commands open it after all, so that the test fails at the
    // check below instead of hanging.
    ModalDriver unexpected(ModalDriver::PressKey(Qt::Key_Escape), 1, 300);
    for (unsigned id : {0x0020u, 0xF060u, 0xF010u, 0x0000u})
        EXPECT_FALSE(m_dialog->OnSysCommand(id)) << std::hex << id;
    // Gives a box that was only queued the time to appear before the check.
    QTest::qWait(50);
    EXPECT_FALSE(unexpected.Fired());
    EXPECT_TRUE(m_dialog->isVisible());
    m_dialog->hide();
}

TEST_F(MainDialogTest, AboutCommandWithInfoBitsOpensTheAboutBox)
{
    ShowActive();
    QString title;
    ModalDriver close([&](QWidget* box) {
        title = box->windowTitle();
        ModalDriver::SendKey(box, Qt::Key_Escape);
    });
    // 0x0013 is 0x0010 with some of its low four bits set; the command must be recognised
    // regardless of those bits. The call returns after the box has closed, so the title is already
    // stored.
    EXPECT_TRUE(m_dialog->OnSysCommand(0x0013));
    EXPECT_EQ(title, "About Quorvel");
    EXPECT_TRUE(m_dialog->isVisible());
    m_dialog->hide();
}

// The entry is in the dialog's context menu: a right click on the dialog, or
// the Menu key while a button has the focus.
TEST_F(MainDialogTest, ContextMenuEntryOpensTheAboutBox)
{
    EXPECT_EQ(m_dialog->findChild<QMenu*>(), nullptr) << "the menu is made when first asked for";
    ShowActive();
    m_dialog->m_editKey->setText(QStringLiteral("keep1234"));
    // Runs one way of opening the menu through both stages: the first driver reads the menu and
    // picks the entry, then sets up a second one for the About box that follows.
    const auto openWith = [&](const std::function<void()>& open) {
        QStringList entries;
        QString aboutTitle;
        QWidget* aboutParent = nullptr;
        // Kept outside the callback that fills it, so the second driver is still alive when the
        // box appears.
        std::unique_ptr<ModalDriver> closeAbout;
        ModalDriver chooseEntry([&](QWidget* menu) {
            for (QAction* action : menu->actions())
                entries << action->text();
            QTest::keyClick(menu, Qt::Key_A); // the entry's mnemonic
            closeAbout = std::make_unique<ModalDriver>([&](QWidget* box) {
                aboutTitle = box->windowTitle();
                aboutParent = box->parentWidget();
                ModalDriver::SendKey(box, Qt::Key_Return);
            });
        });
        open();
        // The box may come up only after open has returned. Waiting here also keeps the local
        // variables alive that the second driver writes to.
        EXPECT_TRUE(QTest::qWaitFor([&] { return closeAbout && closeAbout->Fired(); }, 5000));
        EXPECT_TRUE(chooseEntry.Fired());
        EXPECT_EQ(entries, QStringList{QStringLiteral("&About Quorvel...")});
        EXPECT_EQ(aboutTitle, "About Quorvel");
        EXPECT_EQ(aboutParent, m_dialog.get());
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->m_editKey->text(), "keep1234");
    };

    {
        SCOPED_TRACE("right click on the group box");
        // The point is given in template units and mapped to pixels, so it stays inside the group
        // box at any font size.
        const QPoint inGroup = m_dialog->MapDialogRect(QRect(10, 50, 1, 1)).topLeft();
        // The click goes to the window, not to a widget, because Qt derives the context menu event
        // from a right click in the window's mouse handling.
        openWith([&] { QTest::mouseClick(m_dialog->windowHandle(), Qt::RightButton, {}, inGroup); });
    }
    {
        SCOPED_TRACE("Shift+F10 on a button");
        Button(IDC_HELPBTN)->setFocus();
        openWith([&] { QTest::keyClick(Button(IDC_HELPBTN), Qt::Key_F10, Qt::ShiftModifier); });
    }
    {
        SCOPED_TRACE("Menu key on a button");
        Button(IDC_DECRYPT)->setFocus();
        openWith([&] {
            QWidget* decrypt = Button(IDC_DECRYPT);
            // Built by hand as the event the Menu key causes. The button doesn't handle it, so Qt
            // passes it on to its parent, the dialog.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, decrypt->rect().center(),
                                      decrypt->mapToGlobal(decrypt->rect().center()));
            QApplication::sendEvent(Button(IDC_DECRYPT), &menuKey);
        });
    }
    m_dialog->hide();
}

TEST_F(MainDialogTest, HelpButtonOpensTheAboutBox)
{
    ShowActive();
    QString title;
    ModalDriver close([&](QWidget* box) {
        title = box->windowTitle();
        ModalDriver::ClickButton(box, QStringLiteral("OK"));
    });
    // Returns only after the driver has closed the box, so the title can be checked straight away.
    QTest::mouseClick(Button(IDC_HELPBTN), Qt::LeftButton);
    EXPECT_TRUE(close.Fired());
    EXPECT_EQ(title, "About Quorvel");
    EXPECT_TRUE(m_dialog->isVisible());
    m_dialog->hide();
}

// ---- After a failure -------------------------------------------------------

TEST_F(MainDialogTest, AFailedCommandLeavesTheDialogUsable)
{
    ShowActive();
    // Fails in the command's first step, while it is still asking for files. The exception must be
    // turned into a message box and not escape into Qt's event handling.
    m_dialog->m_chooseFiles = [](QWidget*) -> QStringList {
        throw CFileException(CFileException::accessDenied, EACCES, "/v/film.mkv");
    };
    MessageBoxHook boxes;
    QTest::mouseClick(Button(IDC_ENCRYPT), Qt::LeftButton);
    // Must hold before the first entry is read, and also shows that one failure gives one box.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Access to /v/film.mkv was denied.");
    EXPECT_EQ(boxes.Shown()[0].owner, m_dialog.get());

    // Still usable: the key rule still answers.
    EXPECT_TRUE(m_dialog->isVisible());
    // Crosses the limit from seven to eight characters, to show that the field's changes still
    // reach the button.
    m_dialog->m_editKey->setText(QStringLiteral("1234567"));
    EXPECT_FALSE(m_dialog->GetDlgItem(IDC_ENCRYPT)->isEnabled());
    m_dialog->m_editKey->setText(QStringLiteral("12345678"));
    EXPECT_TRUE(m_dialog->GetDlgItem(IDC_ENCRYPT)->isEnabled());
    m_dialog->hide();
}
