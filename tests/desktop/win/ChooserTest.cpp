// The open-file chooser: the selection's paths, and the system's own chooser
// under a person's hands (a WindowDriver types the names and presses Open).
#include "WinFixture.h"
#include "WinTestFiles.h"

#include "core/Utf16.h"
#include "desktop/win/FileChooser.h"

#include <cderr.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

TEST(Selection, GivesFullPathsInTheChoosersOrder)
{
    const struct {
        const char* name;
        std::wstring selection;
        std::vector<std::wstring> paths;
    } cases[] = {
        {"one file", L"C:\\v\\a.avi\0\0\0"s, {L"C:\\v\\a.avi"}},
        {"one file, no zeros after it", L"C:\\v\\a.avi"s, {L"C:\\v\\a.avi"}},
        {"several",
         L"C:\\v\0b.mkv\0a.avi\0c d.mp4\0\0"s,
         {L"C:\\v\\b.mkv", L"C:\\v\\a.avi", L"C:\\v\\c d.mp4"}},
        {"in a drive's root", L"C:\\\0a.avi\0b.avi\0\0"s, {L"C:\\a.avi", L"C:\\b.avi"}},
        {"a share",
         L"\\\\srv\\share\0a.avi\0b.avi\0\0"s,
         {L"\\\\srv\\share\\a.avi", L"\\\\srv\\share\\b.avi"}},
        {"a folder of slashes", L"C:/v/\0a.avi\0b.avi\0\0"s, {L"C:/v/a.avi", L"C:/v/b.avi"}},
        {"a slash after a backslash", L"C:\\v/\0a.avi\0b.avi\0\0"s, {L"C:\\v/\\a.avi", L"C:\\v/\\b.avi"}},
        {"empty", L"\0\0"s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathsFromSelection(c.selection), c.paths);
    }
}

namespace {

class ChooserTest : public MainDialogFixture
{
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        // The chooser opens in the current folder.
        m_savedFolder.resize(MAX_PATH * 4);
        m_savedFolder.resize(
            GetCurrentDirectoryW(static_cast<DWORD>(m_savedFolder.size()), m_savedFolder.data()));
        SetCurrentDirectoryW(Widen(m_dir.Path()).value().c_str());
    }
    void TearDown() override
    {
        SetCurrentDirectoryW(m_savedFolder.c_str());
        MainDialogFixture::TearDown();
    }

    // The chooser's file name box.
    static HWND NameBox(HWND chooser)
    {
        if (HWND combo = GetDlgItem(chooser, cmb13))
            return combo;
        return GetDlgItem(chooser, edt1);
    }

    // Types names into the chooser and presses Open; records what it showed.
    WindowDriver::Action TypeAndOpen(const std::wstring& names)
    {
        return [this, names](HWND chooser) {
            ++m_choosers;
            m_seen = WindowDriver::Inspect(chooser);
            m_initialName = TextOf(NameBox(chooser));
            wchar_t filter[64] = L"";
            if (HWND types = GetDlgItem(chooser, cmb1))
                SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(filter));
            m_filter = filter;
            const HWND readOnly = GetDlgItem(chooser, chx1);
            m_readOnlyBox = readOnly && IsWindowVisible(readOnly);
            SetWindowTextW(NameBox(chooser), names.c_str());
            WindowDriver::PressButton(chooser, IDOK);
        };
    }

    std::string Make(const std::string& name)
    {
        const std::string path = m_dir / name;
        WriteFile(path, "0123456789");
        return path;
    }

    TempDir m_dir;
    std::wstring m_savedFolder;
    int m_choosers = 0;
    WindowSeen m_seen;
    std::wstring m_initialName;
    std::wstring m_filter;
    bool m_readOnlyBox = true;
};

} // namespace

TEST_F(ChooserTest, SeveralFilesComeBackAsFullPathsWithTheSettings)
{
    const std::vector<std::string> paths = {Make("b.mkv"), Make("a.avi"), Make("c d.mp4")};
    std::vector<std::string> chosen;
    {
        WindowDriver driver(TypeAndOpen(L"\"b.mkv\" \"a.avi\" \"c d.mp4\""));
        chosen = ChooseFilesInDialog(m_dialog->m_hWnd);
    }
    EXPECT_EQ(m_choosers, 1);
    EXPECT_EQ(m_seen.owner, m_dialog->m_hWnd);
    EXPECT_FALSE(m_seen.ownerEnabled);
    EXPECT_EQ(m_initialName, L"*.*");
    EXPECT_EQ(m_filter, L"Video Files");
    EXPECT_FALSE(m_readOnlyBox);
    ASSERT_EQ(chosen.size(), 3u);
    // In the chooser's order; compared by name, as the chooser may spell the
    // folder its own way.
    for (std::size_t i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(chosen[i].substr(chosen[i].rfind('\\') + 1), paths[i].substr(paths[i].rfind('\\') + 1));
}

TEST_F(ChooserTest, CancelGivesNothing)
{
    Make("a.avi");
    std::vector<std::string> chosen = {"x"};
    {
        WindowDriver driver([](HWND chooser) { WindowDriver::PressButton(chooser, IDCANCEL); });
        chosen = ChooseFilesInDialog(m_dialog->m_hWnd);
    }
    EXPECT_TRUE(chosen.empty());
}

// The chooser's settings as the system receives them, and a selection larger
// than the buffer: the buffer grows and the chooser asks again, instead of
// dropping the selection. (Wine's own chooser writes past a buffer that is
// too small, so this goes through the chooser's seam.)
namespace {

struct FakeChooser {
    std::vector<OPENFILENAMEW> asked;
    std::vector<std::wstring> initialNames;
    DWORD error = 0;
};
FakeChooser g_fake;

const std::wstring kSelection = L"C:\\videos\0clip one.avi\0clip two.avi\0clip three.avi\0\0"s;

BOOL WINAPI FakeGetOpenFileName(LPOPENFILENAMEW chooser)
{
    g_fake.asked.push_back(*chooser);
    g_fake.initialNames.push_back(chooser->lpstrFile);
    if (chooser->nMaxFile < kSelection.size()) {
        // As the system reports it: the size needed, in the first two bytes.
        chooser->lpstrFile[0] = static_cast<wchar_t>(kSelection.size());
        g_fake.error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::copy(kSelection.begin(), kSelection.end(), chooser->lpstrFile);
    return TRUE;
}

DWORD WINAPI FakeExtendedError()
{
    return g_fake.error;
}

} // namespace

TEST(ChooserSettings, AreThoseOfTheProgramAndASelectionThatDoesNotFitIsAskedForAgain)
{
    g_fake = {};
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    const std::vector<std::string> chosen =
        ChooseFilesWithBuffer(owner, 16, {FakeGetOpenFileName, FakeExtendedError});

    EXPECT_EQ(chosen,
              (std::vector<std::string>{"C:\\videos\\clip one.avi", "C:\\videos\\clip two.avi",
                                        "C:\\videos\\clip three.avi"}));
    ASSERT_EQ(g_fake.asked.size(), 2u);
    EXPECT_EQ(g_fake.asked[0].nMaxFile, 16u);
    EXPECT_GE(g_fake.asked[1].nMaxFile, kSelection.size());
    for (std::size_t i = 0; i < 2; ++i) {
        const OPENFILENAMEW& asked = g_fake.asked[i];
        EXPECT_EQ(asked.hwndOwner, owner);
        EXPECT_EQ(asked.Flags,
                  static_cast<DWORD>(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY
                                     | OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT));
        EXPECT_EQ(std::wstring(asked.lpstrFilter, 17), L"Video Files\0*.*\0\0"s) << "one entry";
        EXPECT_EQ(std::wstring(asked.lpstrDefExt), L"Media");
        EXPECT_EQ(g_fake.initialNames[i], L"*.*");
        EXPECT_EQ(asked.lpstrInitialDir, nullptr);
        EXPECT_EQ(asked.lpstrTitle, nullptr);
        EXPECT_EQ(asked.lpstrCustomFilter, nullptr);
    }
}
