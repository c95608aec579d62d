// The application object: names from the executable, start-up, DefaultKey.
#include "WinFixture.h"

#include "core/Utf16.h"
#include "desktop/win/FileLockApp.h"
#include "desktop/win/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the application object inside the test process and checks what a user would meet, from its
// names and error mode to the dialog that InitInstance opens. InitInstance blocks while that
// dialog is up, so a WindowDriver has to be in place first; its callback inspects the window and
// then closes it. The DefaultKey tests write an ini file before a dialog is created, because the
// key field is filled on creation. Their fixture removes the folder again, so that later tests
// start without settings.
std::wstring ExecutablePath()
{
    wchar_t path[MAX_PATH * 4];
    return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH * 4));
}

} // namespace

TEST(WinApp, NamesComeFromTheExecutable)
{
    const CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    const std::wstring exe = ExecutablePath();
    EXPECT_EQ(app->m_pszExeName, L"win_tests");
    EXPECT_EQ(app->m_pszHelpFilePath, exe.substr(0, exe.rfind(L'\\') + 1) + L"help\\quorvel.html");
}

TEST(WinApp, CriticalErrorsAndMissingFilesShowNoSystemBox)
{
    const UINT wanted = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    // Masking lets other bits of the process's error mode be set without failing the test.
    EXPECT_EQ(GetErrorMode() & wanted, wanted);
}

namespace {

class StartUpTest : public WinFixture
{};

} // namespace

TEST_F(StartUpTest, InitInstanceRunsTheMainDialogUntilItClosesAndReturnsFalse)
{
    std::vector<WindowSeen> seen;
    bool wasMain = false;
    WindowDriver driver([&](HWND window) {
        seen.push_back(WindowDriver::Inspect(window));
        CWinApp* app = AfxGetApp();
        // Checked in the callback, as m_pMainWnd is null again once InitInstance has returned.
        wasMain = app->m_pMainWnd && app->m_pMainWnd->m_hWnd == window;
        WindowDriver::PressKey(window, VK_ESCAPE);
    });
    CFileLockApp* app = static_cast<CFileLockApp*>(AfxGetApp());
    EXPECT_FALSE(app->InitInstance());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"Tarnwell");
    EXPECT_EQ(seen[0].owner, nullptr);
    EXPECT_TRUE(wasMain);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(driver.Count(), 1) << "no further window opens";
}

namespace {

class DefaultKeyTest : public WinFixture
{
protected:
    // The error_code overload keeps remove_all from throwing, for instance when a file is still
    // held. A leftover ini file would change the key that other tests expect in the field.
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(DefaultKeyFile().parent_path(), ignored);
        WinFixture::TearDown();
    }

    // Writes the bytes as given, so each case controls its own encoding. The folder may exist
    // already, which create_directories accepts; the case loop relies on that.
    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(DefaultKeyFile().parent_path());
        WriteFile(Narrow(DefaultKeyFile().wstring()), text);
    }
};

} // namespace

namespace {

// Text in UTF-16 LE after its byte order mark, as Notepad's "Unicode" and
// PowerShell 5's ">" write it.
std::string AsNotepadUnicode(std::wstring_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : text) {
        // Low byte first, to match the mark FF FE: U+00E9 becomes E9 00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST_F(DefaultKeyTest, FillsTheFieldAsWindowsReadsTheIniFileInAppData)
{
    ASSERT_EQ(GetACP(), 1252u) << "the cases count bytes of code page 1252";
    // Literals are split after an escape such as \xa9 because a hex escape would otherwise take
    // the digits of 12345 as its own. A usable key has eight characters once blanks and quotes
    // around it are gone: "ab, cdef" counts, while "short" has five and leaves Encrypt disabled.
    const struct {
        const char* name;
        std::string ini;
        const wchar_t* field;
        bool encrypt;
    } cases[] = {
        {"plain", "[General]\r\nDefaultKey=ab;cdefg\r\n", L"ab;cdefg", true},
        {"quoted", "[General]\r\nDefaultKey=\"ab, cdef\"\r\n", L"ab, cdef", true},
        {"UTF-8 with its byte order mark",
         "\xEF\xBB\xBF[General]\r\nDefaultKey=cl\xc3\xa9"
         "12345\r\n",
         L"cl\u00e912345", true},
        {"Notepad's Unicode", AsNotepadUnicode(L"[General]\r\nDefaultKey=cl\u00e912345\r\n"),
         L"cl\u00e912345", true},
        {"blanks around =", "[General]\r\nDefaultKey = mykey123\r\n", L"mykey123", true},
        {"names in lower case", "[general]\r\ndefaultkey=mykey123\r\n", L"mykey123", true},
        {"the ANSI code page",
         "[General]\r\nDefaultKey=cl\xe9"
         "12345\r\n",
         L"cl\u00e912345", true},
        // A key the program cannot use leaves the field empty, never with
        // the public built-in key.
        {"too short", "[General]\r\nDefaultKey=short\r\n", L"", false},
        {"a character the ANSI code page lacks",
         "[General]\r\nDefaultKey=\xe6\x97\xa5"
         "1234567\r\n",
         L"", false},
        {"another section only", "[Other]\r\nDefaultKey=nothere1\r\n", L"brisonet", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.ini);
        // A new dialog for each case, since the file has just been replaced.
        CFileLockDialog dialog;
        ASSERT_TRUE(dialog.Create(nullptr));
        EXPECT_EQ(TextOf(dialog.GetDlgItem(IDC_KEY)), c.field);
        EXPECT_EQ(IsWindowEnabled(dialog.GetDlgItem(IDC_ENCRYPT)) != FALSE, c.encrypt);
        // The first enabled tab stop has the focus: Encrypt, else Exit.
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(c.encrypt ? IDC_ENCRYPT : IDCANCEL));
        dialog.EndDialog(IDCANCEL);
        EXPECT_EQ(ReadFile(Narrow(DefaultKeyFile().wstring())), c.ini) << "never written";
    }
}

// The program as a user starts it, with a Quorvel.ini that Notepad saved as
// "Unicode": the key of the file, not the built-in one, locks the file.
TEST_F(DefaultKeyTest, TheRunningProgramLocksWithTheKeyOfAnIniFileSavedAsUnicode)
{
    WriteSettings(AsNotepadUnicode(L"[General]\r\nDefaultKey = \"my key 1\"\r\n"));
    TempDir dir;
    const std::string clip = dir / "clip.mp4";
    WriteFile(clip, "0123456789abcdef");
    CFileLockApp* app = static_cast<CFileLockApp*>(AfxGetApp());
    // With a file listed here, the click on Encrypt locks it without opening a chooser, so the
    // driver counts one window.
    app->m_filesToOpen = {clip};
    std::wstring field;
    std::string locked;
    WindowDriver driver([&](HWND window) {
        field = TextOf(GetDlgItem(window, IDC_KEY));
        // SendMessageW returns after the click has been handled, so the next line reads the file
        // as the batch left it.
        SendMessageW(GetDlgItem(window, IDC_ENCRYPT), BM_CLICK, 0, 0);
        locked = ReadFile(clip);
        WindowDriver::PressKey(window, VK_ESCAPE);
    });
    EXPECT_FALSE(app->InitInstance());
    // The application object outlives this test; a path left here would reach the next one.
    app->m_filesToOpen.clear();
    EXPECT_EQ(driver.Count(), 1);
    EXPECT_EQ(field, L"my key 1");
    // The key takes the place of the first eight bytes, and these move to the end: "my key 1",
    // then "89abcdef", then "01234567", 24 bytes from 16.
    EXPECT_EQ(locked, "my key 189abcdef01234567");
}
