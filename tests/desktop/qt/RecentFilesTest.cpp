// The chosen files are taken out of the desktop's recently used list
// (recently-used.xbel under XDG_DATA_HOME), every other entry kept byte for
// byte: the cleanup on its own, and after a batch through the chooser's seam,
// with a chooser that adds the files as the GTK one does, at once and again
// a quarter of a second later.

#include "desktop/qt/RecentFiles.h"

#include "res/resource.h"
#include "support/MainDialogFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<xbel version=\"1.0\"\n"
                         "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                         "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
                         ">";
const QByteArray kTail = "\n</xbel>";

// One entry as GLib writes it, for a file URI.
QByteArray Bookmark(const QByteArray& href)
{
    return "\n  <bookmark href=\"" + href
        + "\" added=\"2026-12-15T21:00:00.000000Z\" modified=\"2026-12-15T21:00:00.000000Z\" "
          "visited=\"2026-12-15T21:00:00.000000Z\">\n"
          "    <info>\n"
          "      <metadata owner=\"http://freedesktop.org\">\n"
          "        <mime:mime-type type=\"video/mp4\"/>\n"
          "        <bookmark:applications>\n"
          "          <bookmark:application name=\"Quorvel\" exec=\"&apos;Quorvel %u&apos;\" "
          "modified=\"2026-12-15T21:00:00.000000Z\" count=\"1\"/>\n"
          "        </bookmark:applications>\n"
          "      </metadata>\n"
          "    </info>\n"
          "  </bookmark>";
}

QByteArray UriOf(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class RecentFilesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString List() const { return m_dir.filePath(QStringLiteral("recently-used.xbel")); }

    QTemporaryDir m_dir;
    // Unrelated entries: another folder's file, a web page, and a file whose
    // name only begins like a chosen one's.
    const QByteArray m_other = Bookmark("file:///home/user/Documents/letter%20one.odt");
    const QByteArray m_web = Bookmark("https://example.org/clip.mp4");
    const QByteArray m_prefix = Bookmark("file:///videos/clip.mp4.part");
};

} // namespace

TEST_F(RecentFilesTest, OnlyTheChosenFilesEntriesGoAndTheRestStaysByteForByte)
{
    // A name with a space and non-ASCII letters, escaped in its URI, and an
    // entry GLib's escaping writes differently from Qt's.
    const QString spaced = QStringLiteral("/videos/my vid\u00e9o \u4e2d.mp4");
    const QString plain = QStringLiteral("/videos/clip.mp4");
    const QString parens = QStringLiteral("/videos/a (1)&b.mkv");
    const QByteArray list = kHead + m_other + Bookmark(UriOf(spaced)) + m_web
        + Bookmark("file:///videos/clip.mp4") + m_prefix + Bookmark("file:///videos/a%20%281%29&amp;b.mkv")
        + kTail;
    WriteAll(List(), list);
    ASSERT_EQ(chmod(QFile::encodeName(List()).constData(), 0600), 0);

    EXPECT_TRUE(
        ForgetRecentFiles(List(), {spaced, plain, parens, QStringLiteral("/videos/never-listed.avi")}));
    EXPECT_EQ(ReadAll(List()), kHead + m_other + m_web + m_prefix + kTail);
    EXPECT_EQ(ModeOf(List()), 0600u);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"recently-used.xbel"})
        << "a temporary file was left behind";
}

// Entries a file manager added for files it opened with the program, under
// any program's name; "file://localhost/" URIs; a name that is not UTF-8,
// given as its bytes; a path or a URI with "//", "/./" or "dir/.." in it.
// The list keeps its mode, and its hard links and symbolic link keep naming
// it.
TEST_F(RecentFilesTest, EntriesOfAnyFormGoAndTheListKeepsItsModeAndLinks)
{
    const QByteArray thunar =
        Bookmark("file:///videos/film.mkv").replace("name=\"Quorvel\"", "name=\"Thunar\"");
    const QByteArray list = kHead + m_other + thunar + Bookmark("file://localhost/videos/clip.mp4")
        + Bookmark("file:///videos/odd-%FF%FE.mp4") + Bookmark("file:///videos/extras/../trailer.mp4") + m_web
        + kTail;
    const std::vector<std::string> files = {"/videos//film.mkv", "/videos/./clip.mp4",
                                            "/videos/odd-\xFF\xFE.mp4", "/videos/trailer.mp4"};
    const QByteArray kept = kHead + m_other + m_web + kTail;
    const QString linked = m_dir.filePath(QStringLiteral("linked.xbel"));
    const QString symbolic = m_dir.filePath(QStringLiteral("symbolic.xbel"));

    for (const char* form : {"plain", "hard-linked", "behind a symbolic link"}) {
        SCOPED_TRACE(form);
        QFile::remove(linked);
        QFile::remove(symbolic);
        WriteAll(List(), list);
        ASSERT_EQ(chmod(QFile::encodeName(List()).constData(), 0640), 0);
        QString given = List();
        if (std::string_view(form) == "hard-linked") {
            ASSERT_EQ(link(QFile::encodeName(List()).constData(), QFile::encodeName(linked).constData()), 0);
        }
        if (std::string_view(form) == "behind a symbolic link") {
            ASSERT_TRUE(QFile::link(List(), symbolic));
            given = symbolic;
        }
        struct stat before {};
        ASSERT_EQ(stat(QFile::encodeName(List()).constData(), &before), 0);

        EXPECT_TRUE(ForgetRecentFiles(given, files));
        EXPECT_EQ(ReadAll(List()), kept);
        EXPECT_EQ(ModeOf(List()), 0640u);
        struct stat after {};
        ASSERT_EQ(stat(QFile::encodeName(List()).constData(), &after), 0);
        if (std::string_view(form) == "hard-linked") {
            EXPECT_EQ(after.st_ino, before.st_ino) << "the list was replaced, its other name is another file";
            EXPECT_EQ(ReadAll(linked), kept);
        }
        if (std::string_view(form) == "behind a symbolic link") {
            EXPECT_TRUE(QFileInfo(symbolic).isSymLink());
        }
    }
}

// Another program writes the list all the while, as GLib does (read it, add
// an entry, write a new list beside it, rename that over it, and read it
// again once told of the change, a moment later): a second process adds an
// entry a time, also putting the chosen file's back, while this one takes
// the chosen file out again and again. None of the other program's entries
// may be lost. (A writer that read the list within microseconds of its own
// rename could still see this one's list in the instant before it is
// swapped back: no lock guards the list.)
TEST_F(RecentFilesTest, AnotherWriterRacingTheRewriteLosesNoEntry)
{
    constexpr int kEntries = 1500;
    const std::string list = QFile::encodeName(List()).toStdString();
    const QByteArray chosen =
        "\n  <bookmark href=\"file:///videos/clip.mp4\" added=\"2026-12-15T21:00:00Z\"/>";
    WriteAll(List(), kHead + chosen + kTail);

    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (int i = 0; i < kEntries; ++i) {
            std::string text;
            {
                std::ifstream in(list, std::ios::binary);
                text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            const std::size_t end = text.rfind("\n</xbel>");
            if (end == std::string::npos)
                _exit(2);
            std::string entries = "\n  <bookmark href=\"file:///other/" + std::to_string(i)
                + ".mp4\" added=\"2026-12-15T21:00:00Z\"/>";
            if (text.find("file:///videos/clip.mp4") == std::string::npos)
                entries += chosen.toStdString();
            text.insert(end, entries);
            const std::string temporary = list + ".writer";
            {
                std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                out << text;
            }
            if (rename(temporary.c_str(), list.c_str()) != 0)
                _exit(3);
            usleep(1000);
        }
        _exit(0);
    }

    int rewrites = 0;
    int status = 0;
    while (waitpid(writer, &status, WNOHANG) == 0) {
        if (ForgetRecentFiles(List(), std::vector<std::string>{"/videos/clip.mp4"}))
            ++rewrites;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ForgetRecentFiles(List(), std::vector<std::string>{"/videos/clip.mp4"}));

    const QByteArray result = ReadAll(List());
    int lost = 0;
    for (int i = 0; i < kEntries; ++i)
        if (!result.contains("\"file:///other/" + QByteArray::number(i) + ".mp4\""))
            ++lost;
    EXPECT_EQ(lost, 0) << "of " << kEntries << " entries, over " << rewrites << " rewrites";
    EXPECT_FALSE(result.contains("file:///videos/clip.mp4"));
}

TEST_F(RecentFilesTest, ListsWithNothingToTakeOutOrNotReadableAreLeftAlone)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"none of the files", kHead + m_other + m_web + kTail, true},
        {"empty list", kHead + kTail, true},
        {"not well-formed", kHead + m_other + Bookmark("file:///videos/clip.mp4"), false},
        {"not UTF-8", kHead + Bookmark("file:///videos/clip.mp4") + "\n<!-- \xff -->" + kTail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(List(), c.bytes);
        EXPECT_EQ(ForgetRecentFiles(List(), {QStringLiteral("/videos/clip.mp4")}), c.ok);
        EXPECT_EQ(ReadAll(List()), c.bytes);
    }
    // No list at all: nothing to do, and none is made.
    QFile::remove(List());
    EXPECT_TRUE(ForgetRecentFiles(List(), {QStringLiteral("/videos/clip.mp4")}));
    EXPECT_FALSE(QFile::exists(List()));
}

TEST(RecentlyUsedListPathTest, FollowsXdgDataHome)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/some/data");
    EXPECT_EQ(RecentlyUsedListPath(), QStringLiteral("/some/data/recently-used.xbel"));
    for (const char* unusable : {"", "relative/data"}) {
        qputenv("XDG_DATA_HOME", unusable);
        EXPECT_EQ(RecentlyUsedListPath(),
                  QDir::homePath() + QStringLiteral("/.local/share/recently-used.xbel"));
    }
    qputenv("XDG_DATA_HOME", saved);
}

// ---------------------------------------------------------------------------
// Through the chooser's seam

namespace {

class RecentFilesBatchTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_files.isValid());
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        MainDialogFixture::TearDown();
    }

    QString List() const { return m_data.filePath(QStringLiteral("recently-used.xbel")); }

    QTemporaryDir m_data;
    QTemporaryDir m_files;
    QByteArray m_savedDataHome;
};

} // namespace

TEST_F(RecentFilesBatchTest, NoChosenFileIsLeftInTheListAfterABatch)
{
    QStringList chosen;
    for (const QString& name : {QStringLiteral("a.avi"), QStringLiteral("vid\u00e9o b.mp4")}) {
        chosen << m_files.filePath(name);
        WriteAll(chosen.back(), QByteArray("0123456789abcdef ") + name.toUtf8());
    }
    const QByteArray unrelated = kHead + Bookmark("file:///home/user/Documents/letter.odt")
        + Bookmark("https://example.org/clip.mp4") + kTail;
    QByteArray withChosen =
        kHead + Bookmark("file:///home/user/Documents/letter.odt") + Bookmark("https://example.org/clip.mp4");
    for (const QString& path : chosen)
        withChosen += Bookmark(UriOf(path));
    withChosen += kTail;
    WriteAll(List(), unrelated);

    // The GTK chooser adds the files as it closes and writes the list again
    // a quarter of a second later, from the event loop.
    bool rewritten = false;
    int choosers = 0;
    m_dialog->m_chooseFiles = [&](QWidget*) {
        if (++choosers > 1)
            return QStringList();
        WriteAll(List(), withChosen);
        QTimer::singleShot(250, [&] {
            WriteAll(List(), withChosen);
            rewritten = true;
        });
        return chosen;
    };
    m_dialog->GetDlgItem(IDC_ENCRYPT)->setEnabled(true);
    qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_ENCRYPT))->click();

    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(ReadAll(List()), unrelated) << "right after the batch";
    EXPECT_TRUE(QTest::qWaitFor([&] { return rewritten; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(List()) == unrelated; }, 3000))
        << ReadAll(List()).toStdString();
}

// A file manager that opens files with the program adds them to the list
// under its own name (Thunar does), a moment after it started the program:
// the files the program was opened with go as the chosen ones do.
TEST_F(RecentFilesBatchTest, TheFilesTheProgramWasOpenedWithGoWhateverProgramAddedThem)
{
    const QString opened = m_files.filePath(QStringLiteral("film.mkv"));
    WriteAll(opened, "0123456789abcdef film");
    const QByteArray unrelated = kHead + Bookmark("file:///home/user/Documents/letter.odt") + kTail;
    const QByteArray byThunar = Bookmark(UriOf(opened)).replace("name=\"Quorvel\"", "name=\"Thunar\"");
    WriteAll(List(), unrelated);

    m_dialog->HandFilesOpened({QFile::encodeName(opened).toStdString()});
    bool added = false;
    QTimer::singleShot(250, [&] {
        WriteAll(List(), kHead + Bookmark("file:///home/user/Documents/letter.odt") + byThunar + kTail);
        added = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return added; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(List()) == unrelated; }, 3000))
        << ReadAll(List()).toStdString();
}
