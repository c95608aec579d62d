#include "desktop/qt/Settings.h"

#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

class DefaultKeyTest : public ConfigFixture
{};

} // namespace

TEST_F(DefaultKeyTest, IsBrisonetWithoutASetting)
{
    EXPECT_EQ(ReadDefaultKey(), "brisonet");
    {
        CFileLockDialog dialog;
        EXPECT_EQ(dialog.m_editKey->text(), "brisonet");
        EXPECT_TRUE(dialog.GetDlgItem(IDC_ENCRYPT)->isEnabled());
    }
    EXPECT_FALSE(QFileInfo::exists(SettingsFile())) << "the setting must never be written";
    EXPECT_FALSE(QFileInfo::exists(m_config.filePath("Tarnwell")));
}

TEST_F(DefaultKeyTest, FillsTheFieldWithAUsableKeyElseLeavesItEmptyAndTheKeyRuleRuns)
{
    const struct {
        QByteArray line;
        const char* field;
        bool encrypt;
    } cases[] = {
        {"secret12", "secret12", true},
        // A key the program cannot use leaves the field empty, never with
        // the public built-in key.
        {"short", "", false},
        {"muchtoolongkey", "", false},
        {"", "", false},                    // the empty field runs the key rule too
        {"\"a,b c,de\"", "a,b c,de", true}, // quoted
        {"a,b,c,de", "a,b,c,de", true},     // unquoted commas are still one key
        {"ab;cdefg", "ab;cdefg", true},     // no comment
        {"ab, cdef", "ab, cdef", true},     // blanks inside kept
        {" mykey123 ", "mykey123", true},   // blanks at its ends dropped
        {" mykey12 ", "", false},           // ... leaving 7 characters
        {"\" ab cd  \"", " ab cd  ", true}, // quotes keep them
        {"ab\\0cdef", "ab\\0cdef", true},   // no escapes
        {"secret12\r", "secret12", true},   // a CR ends the line
        {"cl\xe9"
         "12345",
         "", false}, // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        WriteDefaultKeyLine(c.line);
        const QByteArray before = [&] {
            QFile file(SettingsFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        {
            CFileLockDialog dialog;
            EXPECT_EQ(dialog.m_editKey->text(), QString::fromUtf8(c.field));
            EXPECT_EQ(dialog.GetDlgItem(IDC_ENCRYPT)->isEnabled(), c.encrypt);
            // The first enabled tab stop has the focus: Encrypt, else Exit.
            EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(c.encrypt ? IDC_ENCRYPT : IDCANCEL));
        }
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}
