// The application object: names from the executable, start-up, DefaultKey.
#include "WinFixture.h"

#include "core/win/Utf16.h"
#include "desktop/win/FileLockApp.h"
#include "desktop/win/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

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
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(DefaultKeyFile().parent_path(), ignored);
        WinFixture::TearDown();
    }

    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(DefaultKeyFile().parent_path());
        WriteFile(Narrow(DefaultKeyFile().wstring()), text);
    }
};

} // namespace

TEST_F(DefaultKeyTest, FillsTheFieldAsWrittenInAppData)
{
    const struct {
        const char* ini;
        const wchar_t* field;
        bool encrypt;
    } cases[] = {
        {"[General]\r\nDefaultKey=ab;cdefg\r\n", L"ab;cdefg", true},
        {"[General]\r\nDefaultKey=\"ab, cdef\"\r\n", L"ab, cdef", true},
        {"\xEF\xBB\xBF[General]\r\nDefaultKey=cl\xc3\xa9"
         "12345\r\n",
         L"cl\u00e912345", true},
        {"[General]\r\nDefaultKey=short\r\n", L"short", false},
        {"[Other]\r\nDefaultKey=nothere1\r\n", L"brisonet", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteSettings(c.ini);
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
