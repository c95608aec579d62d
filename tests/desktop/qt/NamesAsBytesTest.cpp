// File names that are not UTF-8, dropped onto the main dialog and returned by
// the chooser: the file of those bytes is the one acted on, never the file
// whose name reads the same once the odd bytes are replaced (U+FFFD); a name
// that came through text and could be either is reported and left alone. A
// dropped file that names nothing is reported when its batch comes to it; a
// chosen one that is gone is passed over quietly. Real widgets, real files.
#include "desktop/qt/LocalNames.h"

#include "TestFiles.h"
#include "desktop/qt/MessageBox.h"
#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

const char* const kKey = "brisonet"; // the built-in DefaultKey

const std::string kOddName = "clip-\xFF\xFE.mp4";                    // not UTF-8
const std::string kReadAsText = "clip-\xEF\xBF\xBD\xEF\xBF\xBD.mp4"; // the same read as text: U+FFFD twice
const QString kShownOdd = QStringLiteral("clip-\\xFF\\xFE.mp4");     // as the dialogs show the first

// A drop's data as a platform hands it over: the text/uri-list as its
// source wrote it (QMimeData::setData would read the list into URLs, and
// through text).
class DroppedUriList : public QMimeData
{
public:
    explicit DroppedUriList(QByteArray list)
        : m_list(std::move(list))
    {
    }
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        return format == QLatin1String("text/uri-list") ? QVariant(m_list) : QVariant();
    }

private:
    QByteArray m_list;
};

class NamesAsBytesTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        m_odd = m_dir / kOddName;
        m_text = m_dir / kReadAsText;
        WriteFile(m_odd, Plain("odd"));
        WriteFile(m_text, Plain("text"));
    }

    // A drop of a text/uri-list as the source wrote it.
    void DropUriList(const QByteArray& list)
    {
        DroppedUriList data(list);
        const QPoint at = m_dialog->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dialog.get(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dialog.get(), &drop);
    }

    QByteArray FolderUri() const
    {
        return QUrl::fromLocalFile(QString::fromStdString(m_dir.Path())).toEncoded();
    }

    void Click(int id) { qobject_cast<QPushButton*>(m_dialog->GetDlgItem(id))->click(); }
    QLabel* Line() const { return qobject_cast<QLabel*>(m_dialog->GetDlgItem(IDC_HANDED_FILES)); }

    static QStringList Texts(const MessageBoxHook& boxes)
    {
        QStringList texts;
        for (const MessageBoxRequest& box : boxes.Shown())
            texts << box.text;
        return texts;
    }

    TempDir m_dir;
    std::string m_odd;
    std::string m_text;
};

} // namespace

TEST_F(NamesAsBytesTest, ADroppedNameIsTakenAsItsBytes)
{
    const MessageBoxHook boxes;
    // Percent-encoded, as a file manager writes it, and raw, as some do.
    for (const QByteArray& uri :
         {FolderUri() + "/clip-%FF%FE.mp4", FolderUri() + "/" + QByteArray::fromStdString(kOddName)}) {
        SCOPED_TRACE(uri.toStdString());
        DropUriList("# a comment line\r\n" + uri + "\r\n");
        EXPECT_EQ(Line()->text(), "1 file: " + kShownOdd);
        Click(IDC_ENCRYPT);
        EXPECT_EQ(ReadFile(m_odd), Locked(Plain("odd"), kKey));
        EXPECT_EQ(ReadFile(m_text), Plain("text")) << "the file whose name reads the same is untouched";
        DropUriList(uri + "\r\n");
        Click(IDC_DECRYPT);
        EXPECT_EQ(ReadFile(m_odd), Plain("odd"));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(NamesAsBytesTest, ANameThatCameAsTextAndCouldBeEitherFileIsReportedAndLeftAlone)
{
    const MessageBoxHook boxes;
    const QString lossy = QString::fromUtf8(m_odd.data(), static_cast<qsizetype>(m_odd.size()));
    DropUriList(QUrl::fromLocalFile(lossy).toEncoded() + "\r\n");
    EXPECT_FALSE(Line()->isVisible() && !Line()->text().isEmpty()) << Line()->text().toStdString();
    ASSERT_EQ(Texts(boxes).size(), 1);
    EXPECT_EQ(Texts(boxes)[0],
              QString::fromStdString(m_text
                                     + " was left alone: its name could not be read "
                                       "exactly as it is on disk."));

    // Through the chooser the same.
    m_dialog->m_chooseFiles = [&](QWidget*) { return QStringList{lossy}; };
    Click(IDC_ENCRYPT);
    EXPECT_EQ(Texts(boxes).size(), 2);
    EXPECT_EQ(ReadFile(m_odd), Plain("odd"));
    EXPECT_EQ(ReadFile(m_text), Plain("text"));

    // With only one file of the folder reading so, it is that one.
    std::filesystem::remove(m_text);
    Click(IDC_ENCRYPT);
    EXPECT_EQ(Texts(boxes).size(), 2);
    EXPECT_EQ(ReadFile(m_odd), Locked(Plain("odd"), kKey));
}

TEST_F(NamesAsBytesTest, AChosenNameIsTakenAsItsBytesAndOneGoneIsPassedOverQuietly)
{
    const MessageBoxHook boxes;
    const QUrl odd = QUrl::fromEncoded(FolderUri() + "/clip-%FF%FE.mp4");
    const QUrl gone = QUrl::fromEncoded(FolderUri() + "/gone-%FF.mp4");
    m_dialog->m_chooseFiles = [&](QWidget*) { return ChosenFiles(QList<QUrl>{gone, odd}); };
    Click(IDC_ENCRYPT);
    EXPECT_EQ(ReadFile(m_odd), Locked(Plain("odd"), kKey));
    EXPECT_EQ(ReadFile(m_text), Plain("text"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(NamesAsBytesTest, ADroppedOrHandedFileThatNamesNothingIsReported)
{
    const MessageBoxHook boxes;
    DropUriList(FolderUri() + "/gone-%FF.mp4\r\n" + FolderUri() + "/clip-%FF%FE.mp4\r\n");
    Click(IDC_ENCRYPT);
    EXPECT_EQ(Texts(boxes),
              QStringList{QString::fromStdString(m_dir.Path()) + "/gone-\\xFF.mp4 was not found."});
    EXPECT_EQ(ReadFile(m_odd), Locked(Plain("odd"), kKey));
    EXPECT_EQ(Line()->text(), "1 file locked.");
}

// A newline or another control character in a name is shown escaped, in the
// line and in its tooltip; a screen reader gets the list as plain text.
TEST_F(NamesAsBytesTest, ControlCharactersAreShownEscapedAndTheDescriptionIsPlainText)
{
    m_dialog->HandFiles({"/v/two\nlines.mp4", "/v/bell\a<b>.mkv"});
    EXPECT_EQ(Line()->text(), "2 files: two\\nlines.mp4, bell\\x07<b>.mkv");
    EXPECT_EQ(Line()->toolTip(),
              Qt::convertFromPlainText("/v/two\\nlines.mp4\n/v/bell\\x07<b>.mkv", Qt::WhiteSpaceNoWrap));
    EXPECT_EQ(Line()->accessibleDescription(), "/v/two\\nlines.mp4\n/v/bell\\x07<b>.mkv");
}

// The bytes of file URIs as local paths, and what names no local file.
TEST(LocalNames, FileUrisGiveTheirBytes)
{
    const struct {
        QByteArray uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///v/clip-%FF%FE.mp4", "/v/clip-\xFF\xFE.mp4"},
        {"file://localhost/v/a%20b.mp4", "/v/a b.mp4"},
        {"FILE://LocalHost/v/a.mp4", "/v/a.mp4"},
        {"file:/v/a.mp4", "/v/a.mp4"},
        {"file:///v/a.mp4#frag", "/v/a.mp4"},
        {"file://server/v/a.mp4", std::nullopt},
        {"https://tarnwell.example/a.mp4", std::nullopt},
        {"file:///v/a%00b.mp4", std::nullopt},
        {"file://", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalPathOfUri(c.uri.toStdString()), c.path) << c.uri.toStdString();
        EXPECT_EQ(LocalPathOf(QUrl::fromEncoded(c.uri)), c.path) << c.uri.toStdString();
    }
    EXPECT_EQ(LocalPathsOfUriList("#c\r\nfile:///a\r\nhttp://x/b\nfile:///c%FF"),
              (std::vector<std::string>{"/a", "/c\xFF"}));
}
