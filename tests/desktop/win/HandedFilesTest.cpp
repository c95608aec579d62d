// Files handed to the program, on its command line or dropped onto the main
// dialog (WM_DROPFILES with a real HDROP): the line under the key group
// names them, and the next Encrypt or Decrypt acts on them without the
// chooser. Real windows and real files.
#include "WinFixture.h"

#include "core/Utf16.h"
#include "desktop/win/FileLockApp.h"
#include "desktop/win/Text.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

const char* const kKey = "brisonet"; // the built-in DefaultKey

std::vector<std::string> MakeFiles(const TempDir& dir, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(dir / name);
        WriteFile(paths.back(), Plain(name));
    }
    return paths;
}

bool Shown(HWND control)
{
    return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The tooltip text of the dialog's line.
std::wstring TooltipOf(const CFileLockDialog& dialog)
{
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog.m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(dialog.GetDlgItem(IDC_HANDED_FILES));
    tool.lpszText = text.data();
    SendMessageW(dialog.m_handedFilesTip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(wcslen(text.c_str()));
    return text;
}

std::wstring ListOf(const std::vector<std::string>& paths)
{
    std::wstring list;
    for (const std::string& path : paths)
        list += (list.empty() ? L"" : L"\n") + WideFromUtf8(path);
    return list;
}

// The head of a drop, as the shell lays it out (DROPFILES of shlobj.h, whose
// other names clash with the program's): where the names start, the point
// of the drop, whether it fell outside the client area, whether the names
// are UTF-16.
struct DropHead {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DropHead) == 20);

// A drop as the shell makes it: the head, then the full paths in UTF-16,
// each ending in a zero, and one more zero. The receiver frees it (DragFinish).
HDROP MakeDrop(const std::vector<std::string>& paths)
{
    std::wstring names;
    for (const std::string& path : paths)
        names += Widen(path).value() + L'\0';
    names += L'\0';
    const std::size_t bytes = sizeof(DropHead) + names.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DropHead*>(GlobalLock(memory));
    drop->pFiles = sizeof(DropHead);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DropHead), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

class HandedFilesTest : public MainDialogFixture
{
protected:
    void CountChoosers(CFileLockDialog& dialog)
    {
        dialog.m_chooseFiles = [this](HWND) {
            ++m_choosers;
            return std::vector<std::string>();
        };
    }

    TempDir m_dir;
    int m_choosers = 0;
};

} // namespace

TEST_F(HandedFilesTest, StartedWithThreeFilesEncryptLocksThemWithoutTheChooser)
{
    const std::vector<std::string> files = MakeFiles(m_dir, {"clip.mp4", "film.mkv", "vid\xc3\xa9o.avi"});
    auto* app = static_cast<CFileLockApp*>(AfxGetApp());
    app->m_filesToOpen = files;

    bool lineShown = false;
    std::wstring lineText;
    std::wstring tooltip;
    std::vector<std::string> afterBatch;
    std::wstring lineAfter;
    bool lineShownAtNext = true;
    WindowDriver driver([&](HWND window) {
        auto* dialog = static_cast<CFileLockDialog*>(AfxGetApp()->m_pMainWnd);
        ASSERT_EQ(dialog->m_hWnd, window);
        CountChoosers(*dialog);
        const HWND line = dialog->GetDlgItem(IDC_HANDED_FILES);
        lineShown = IsWindowVisible(line) != FALSE;
        lineText = TextOf(line);
        tooltip = TooltipOf(*dialog);

        SendMessageW(dialog->GetDlgItem(IDC_ENCRYPT), BM_CLICK, 0, 0);
        for (const std::string& file : files)
            afterBatch.push_back(ReadFile(file));
        lineAfter = Shown(line) ? TextOf(line) : std::wstring();
        // The next command asks the chooser again.
        SendMessageW(dialog->GetDlgItem(IDC_DECRYPT), BM_CLICK, 0, 0);
        lineShownAtNext = Shown(line);
        WindowDriver::PressKey(window, VK_ESCAPE);
    });
    EXPECT_FALSE(app->InitInstance());
    app->m_filesToOpen.clear();
    ASSERT_EQ(driver.Count(), 1);

    EXPECT_TRUE(lineShown);
    EXPECT_EQ(lineText, L"3 files: clip.mp4, film.mkv, vid\u00e9o.avi");
    EXPECT_EQ(tooltip, ListOf(files));
    EXPECT_EQ(afterBatch,
              (std::vector<std::string>{Locked(Plain("clip.mp4"), kKey), Locked(Plain("film.mkv"), kKey),
                                        Locked(Plain("vid\xc3\xa9o.avi"), kKey)}));
    EXPECT_EQ(lineAfter, L"3 files locked.") << "the line says what its batch did";
    EXPECT_FALSE(lineShownAtNext) << "until the next command";
    EXPECT_EQ(m_choosers, 1) << "only the command after the batch asked for files";
}

TEST_F(HandedFilesTest, WithoutFilesTheLineIsHiddenInsideTheDialog)
{
    const HWND line = Item(IDC_HANDED_FILES);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(Shown(line));
    EXPECT_EQ(TextOf(line), L"");
    // It stands under the key group, inside the client area.
    RECT client{};
    RECT placed{};
    GetClientRect(m_dialog->m_hWnd, &client);
    GetWindowRect(line, &placed);
    MapWindowPoints(nullptr, m_dialog->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_LE(placed.bottom, client.bottom);
    EXPECT_LE(placed.right, client.right);
    EXPECT_NE(m_dialog->m_handedFilesTip, nullptr);
}

TEST_F(HandedFilesTest, DroppedFilesAreTheNextBatch)
{
    const std::vector<std::string> files = MakeFiles(m_dir, {"a.mp4", "b.mkv", "c.avi"});
    CountChoosers(*m_dialog);
    SendMessageW(m_dialog->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    const HWND line = Item(IDC_HANDED_FILES);
    EXPECT_TRUE(Shown(line));
    EXPECT_EQ(TextOf(line), L"3 files: a.mp4, b.mkv, c.avi");
    EXPECT_EQ(TooltipOf(*m_dialog), ListOf(files));

    Click(IDC_ENCRYPT);
    EXPECT_EQ(TextOf(line), L"3 files locked.");
    for (const char* name : {"a.mp4", "b.mkv", "c.avi"})
        EXPECT_EQ(ReadFile(m_dir / name), Locked(Plain(name), kKey)) << name;
    EXPECT_EQ(m_choosers, 0);

    // A second drop, then Decrypt; after it the chooser again.
    SendMessageW(m_dialog->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({files[1]})), 0);
    EXPECT_EQ(TextOf(line), L"1 file: b.mkv");
    Click(IDC_DECRYPT);
    EXPECT_EQ(ReadFile(files[1]), Plain("b.mkv"));
    EXPECT_EQ(TextOf(line), L"1 file unlocked.");
    Click(IDC_DECRYPT);
    EXPECT_EQ(m_choosers, 1);
    EXPECT_FALSE(Shown(line));
}

// Split as the shell splits a command line, each made a full path against the
// current folder.
TEST(FilesFromCommandLine, EveryArgumentIsAFileMadeFull)
{
    TempDir dir;
    wchar_t saved[MAX_PATH * 4];
    GetCurrentDirectoryW(MAX_PATH * 4, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(Widen(dir.Path()).value().c_str()));
    wchar_t here[MAX_PATH * 4];
    GetCurrentDirectoryW(MAX_PATH * 4, here);
    const std::vector<std::string> files =
        FilesFromCommandLine(L"\"C:\\Program Files\\Tarnwell\\Quorvel.exe\" clip.mp4 \"sub dir\\film "
                             L"one.mkv\" D:\\v\\show.avi ..\\x.avi");
    const std::vector<std::string> none = FilesFromCommandLine(L"Quorvel.exe");
    SetCurrentDirectoryW(saved);

    const std::string folder = Narrow(here);
    const std::string parent = folder.substr(0, folder.rfind('\\'));
    EXPECT_EQ(files,
              (std::vector<std::string>{folder + "\\clip.mp4", folder + "\\sub dir\\film one.mkv",
                                        "D:\\v\\show.avi", parent + "\\x.avi"}));
    EXPECT_TRUE(none.empty());
}

namespace {

// Takes the messages waiting for this thread's windows, until none is left
// or until the line no longer says it is counting.
void PumpWhileCounting(HWND line)
{
    for (int i = 0; i < 100000 && TextOf(line).find(L"counting") != std::wstring::npos; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Videos: a.mp4, notes.txt, sub/b.MKV, sub/hard.mp4 (a hard link of
// a.mp4), and, where the system makes them, sub/link.mp4 (a symbolic link to
// a.mp4) and sub/link-folder (one to sub).
struct VideoFolder {
    std::string root, a, b, notes;
    bool links = false;
};

VideoFolder MakeVideoFolder(const TempDir& dir)
{
    VideoFolder folder;
    folder.root = dir / "Videos";
    CreateDirectoryW(Widen(folder.root).value().c_str(), nullptr);
    CreateDirectoryW(Widen(folder.root + "\\sub").value().c_str(), nullptr);
    folder.a = folder.root + "\\a.mp4";
    folder.b = folder.root + "\\sub\\b.MKV";
    folder.notes = folder.root + "\\notes.txt";
    WriteFile(folder.a, Plain("a"));
    WriteFile(folder.b, Plain("b"));
    WriteFile(folder.notes, Plain("notes"));
    EXPECT_TRUE(CreateHardLinkW(Widen(folder.root + "\\sub\\hard.mp4").value().c_str(),
                                Widen(folder.a).value().c_str(), nullptr));
    folder.links = CreateSymbolicLinkW(Widen(folder.root + "\\sub\\link.mp4").value().c_str(),
                                       Widen(folder.a).value().c_str(), 0)
        && CreateSymbolicLinkW(Widen(folder.root + "\\sub\\link-folder").value().c_str(),
                               Widen(folder.root + "\\sub").value().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    return folder;
}

} // namespace

// As Send To with a folder, handed twice, and a file of it: the videos under
// it, each once, and nothing else.
TEST_F(HandedFilesTest, StartedWithAFolderEncryptLocksItsVideosEachOnce)
{
    const VideoFolder folder = MakeVideoFolder(m_dir);
    auto* app = static_cast<CFileLockApp*>(AfxGetApp());
    app->m_filesToOpen = {folder.root, folder.root, folder.b};
    std::wstring lineText;
    WindowDriver driver([&](HWND window) {
        auto* dialog = static_cast<CFileLockDialog*>(AfxGetApp()->m_pMainWnd);
        CountChoosers(*dialog);
        const HWND line = dialog->GetDlgItem(IDC_HANDED_FILES);
        PumpWhileCounting(line);
        lineText = TextOf(line);
        SendMessageW(dialog->GetDlgItem(IDC_ENCRYPT), BM_CLICK, 0, 0);
        WindowDriver::PressKey(window, VK_ESCAPE);
    });
    EXPECT_FALSE(app->InitInstance());
    app->m_filesToOpen.clear();
    ASSERT_EQ(driver.Count(), 1);
    EXPECT_EQ(lineText, L"2 folders and 1 file: Videos, ... (2 videos)");
    EXPECT_EQ(ReadFile(folder.a), Locked(Plain("a"), kKey));
    EXPECT_EQ(ReadFile(folder.b), Locked(Plain("b"), kKey));
    EXPECT_EQ(ReadFile(folder.notes), Plain("notes"));
    EXPECT_EQ(m_choosers, 0);
    if (!folder.links)
        GTEST_SKIP() << "no symbolic links made here: the rest held without them";
}

TEST_F(HandedFilesTest, ADroppedFolderIsCountedFromTheMessageLoopThenLockedAndUnlocked)
{
    const VideoFolder folder = MakeVideoFolder(m_dir);
    CountChoosers(*m_dialog);
    const HWND line = Item(IDC_HANDED_FILES);
    SendMessageW(m_dialog->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder.root})), 0);
    PumpWhileCounting(line);
    EXPECT_EQ(TextOf(line), L"1 folder: Videos (2 videos)");
    Click(IDC_ENCRYPT);
    EXPECT_EQ(TextOf(line), L"2 files locked.");
    EXPECT_EQ(ReadFile(folder.a), Locked(Plain("a"), kKey));
    EXPECT_EQ(ReadFile(folder.b), Locked(Plain("b"), kKey));

    SendMessageW(m_dialog->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder.root})), 0);
    PumpWhileCounting(line);
    Click(IDC_DECRYPT);
    EXPECT_EQ(ReadFile(folder.a), Plain("a"));
    EXPECT_EQ(ReadFile(folder.b), Plain("b"));
    EXPECT_EQ(ReadFile(folder.notes), Plain("notes"));
    EXPECT_EQ(m_choosers, 0);
}
