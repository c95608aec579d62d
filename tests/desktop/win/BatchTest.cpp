// Encrypt and Decrypt through the buttons on real files: how this front
// wires the batch's rules (tested once, on the model:
// tests/desktop/MainDialogTest.cpp) to its boxes and to the session's end.
// The chooser behind its seam (CFileLockDialog::m_chooseFiles; the real one:
// ChooserTest), the boxes real, answered by a WindowDriver.
#include "BatchSpy.h"
#include "FileHolders.h"
#include "WinFixture.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"
#include "core/win/Utf16.h"

#include <string>
#include <vector>

namespace {

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

class BatchTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        SetKey(L"Abcdefgh");
    }

    std::string MakePlain(const std::string& name)
    {
        const std::string path = m_dir / name;
        WriteFile(path, Plain(name));
        return path;
    }

    // The chooser's seam: the user picks paths the first time; Cancel after.
    void ChooseOnce(std::vector<std::string> paths)
    {
        m_dialog->m_chooseFiles = [this, paths](HWND owner) {
            EXPECT_EQ(owner, m_dialog->m_hWnd);
            return ++m_choosers == 1 ? paths : std::vector<std::string>();
        };
    }

    // Clicks a button and answers every box with OK; returns what they showed.
    std::vector<WindowSeen> ClickAndAnswer(int id)
    {
        std::vector<WindowSeen> seen;
        {
            WindowDriver driver(WindowDriver::RecordAndOk(seen));
            Click(id);
        }
        return seen;
    }

    TempDir m_dir;
    int m_choosers = 0;
};

} // namespace

TEST_F(BatchTest, EncryptThenDecryptRestoresEveryChosenFile)
{
    const std::vector<std::string> paths = {MakePlain("b.mkv"), MakePlain("a.avi"),
                                            MakePlain("vid\xc3\xa9o \xe4\xb8\xad.mp4")};
    ChooseOnce(paths);
    EXPECT_TRUE(ClickAndAnswer(IDC_ENCRYPT).empty());
    for (const std::string& path : paths)
        EXPECT_EQ(ReadFile(path), Locked(Plain(path.substr(m_dir.Path().size() + 1)), "Abcdefgh")) << path;

    m_choosers = 0;
    EXPECT_TRUE(ClickAndAnswer(IDC_DECRYPT).empty());
    for (const std::string& path : paths)
        EXPECT_EQ(ReadFile(path), Plain(path.substr(m_dir.Path().size() + 1))) << path;
    EXPECT_EQ(TextOf(Item(IDC_KEY)), L"Abcdefgh");
}

TEST_F(BatchTest, AWrongKeyShowsInvalidKeyForThatFileAndTheBatchGoesOn)
{
    // The third one's name goes from the core's UTF-8 to the box as typed.
    const std::string third = "vid\xc3\xa9o \xe4\xb8\xad.avi";
    const std::vector<std::string> paths = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain(third)};
    EncryptFile(paths[0], "Qwertyui");
    EncryptFile(paths[1], "Abcdefgh");
    EncryptFile(paths[2], "Qwertyui");
    ChooseOnce(paths);

    // One box for each file left locked, each naming it in full on a line of
    // its own. While a box waits for the user the batch holds no file:
    // another program can open each of them sharing nothing.
    std::vector<WindowSeen> boxes;
    std::vector<std::string> heldAtBox;
    {
        WindowDriver driver([&](HWND box) {
            for (const std::string& path : paths)
                if (std::string why = WhyOthersCannotTakeAlone(path); !why.empty())
                    heldAtBox.push_back(why);
            WindowDriver::RecordAndOk(boxes)(box);
        });
        Click(IDC_DECRYPT);
    }
    EXPECT_EQ(heldAtBox, std::vector<std::string>());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Invalid key\n" + Widen(paths[0]).value());
    EXPECT_EQ(boxes[1].text, L"Invalid key\n" + Widen(paths[2]).value());
    EXPECT_NE(boxes[1].text.find(L"vid\u00e9o \u4e2d.avi"), std::wstring::npos);
    for (const WindowSeen& box : boxes) {
        EXPECT_EQ(box.caption, L"win_tests");
        EXPECT_EQ(box.icon, WindowSeen::Icon::exclamation);
        EXPECT_EQ(box.owner, m_dialog->m_hWnd);
        EXPECT_FALSE(box.ownerEnabled);
        EXPECT_FALSE(box.topmost);
    }
    EXPECT_EQ(ReadFile(paths[0]), Locked(Plain("1.avi"), "Qwertyui"));
    EXPECT_EQ(ReadFile(paths[1]), Plain("2.avi"));
    EXPECT_EQ(ReadFile(paths[2]), Locked(Plain(third), "Qwertyui"));
}

// A read-only file: the access-denied text naming it, the stop icon; the
// batch ends there and the dialog stays open.
TEST_F(BatchTest, AFileErrorEndsTheBatchWithOneBox)
{
    const std::vector<std::string> paths = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    SetReadOnly(paths[1], true);
    ChooseOnce(paths);

    const std::vector<WindowSeen> boxes = ClickAndAnswer(IDC_ENCRYPT);
    SetReadOnly(paths[1], false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"win_tests");
    EXPECT_EQ(boxes[0].text, L"Access to " + Widen(paths[1]).value() + L" was denied.");
    EXPECT_EQ(boxes[0].icon, WindowSeen::Icon::stop);
    EXPECT_EQ(boxes[0].owner, m_dialog->m_hWnd);
    EXPECT_FALSE(boxes[0].topmost);
    EXPECT_EQ(ReadFile(paths[0]), Locked(Plain("1.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(paths[1]), Plain("2.avi"));
    EXPECT_EQ(ReadFile(paths[2]), Plain("3.avi"));
    EXPECT_TRUE(IsWindow(m_dialog->m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(m_dialog->m_hWnd));
}

// The session's end reaches the dialog between two chunks of files (here
// while the Invalid key box of the first is up, the batch taking one file at
// a time): the batch ends after the chunk in hand, the rest untouched, and
// the dialog closes.
TEST_F(BatchTest, TheSessionsEndEndsTheBatchAfterTheFileAndClosesTheDialog)
{
    const std::vector<std::string> paths = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    EncryptFile(paths[0], "Qwertyui");
    EncryptFile(paths[1], "Abcdefgh");
    EncryptFile(paths[2], "Abcdefgh");
    ChooseOnce(paths);
    BatchLog log;
    log.jobs = 1;
    m_dialog->m_fileBatch = WatchedBatch(log);

    const HWND dialog = m_dialog->m_hWnd;
    {
        WindowDriver driver([dialog](HWND box) {
            EXPECT_TRUE(SendMessageW(dialog, WM_QUERYENDSESSION, 0, 0));
            SendMessageW(dialog, WM_ENDSESSION, TRUE, 0);
            EXPECT_TRUE(IsWindow(dialog)) << "the dialog closes once the batch has ended";
            WindowDriver::PressButton(box, IDOK);
        });
        Click(IDC_DECRYPT);
        EXPECT_EQ(driver.Count(), 1);
    }
    EXPECT_TRUE(PumpUntil([&] { return m_dialog->m_hWnd == nullptr; }));
    EXPECT_EQ(log.chunks, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
    EXPECT_EQ(ReadFile(paths[0]), Locked(Plain("1.avi"), "Qwertyui"));
    EXPECT_EQ(ReadFile(paths[1]), Locked(Plain("2.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(paths[2]), Locked(Plain("3.avi"), "Abcdefgh"));
}

TEST_F(BatchTest, AnIdleDialogClosesAtTheSessionsEndAndStaysWhenItIsCalledOff)
{
    SendMessageW(m_dialog->m_hWnd, WM_ENDSESSION, FALSE, 0);
    const std::vector<std::string> paths = {MakePlain("1.avi"), MakePlain("2.avi")};
    ChooseOnce(paths);
    EXPECT_TRUE(ClickAndAnswer(IDC_ENCRYPT).empty());
    for (const std::string& path : paths)
        EXPECT_EQ(ReadFile(path), Locked(Plain(path.substr(m_dir.Path().size() + 1)), "Abcdefgh")) << path;

    SendMessageW(m_dialog->m_hWnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_dialog->m_hWnd == nullptr; }));
}
