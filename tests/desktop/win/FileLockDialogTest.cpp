// The main dialog by its messages: the key field's changes, the buttons, the
// system menu; boxes and the About box answered by a WindowDriver.
#include "WinFixture.h"

#include "desktop/DialogTemplate.h"
#include "desktop/win/Settings.h"
#include "desktop/win/Text.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives an open main dialog through window messages and reads the result back from its controls.
// The fixture creates the dialog before each test, without an ini file, so the field starts with
// the built-in key of eight characters and Encrypt enabled; several tests depend on that state.
// SendMessageW returns only once a message is handled, so most checks can follow at once. Where a
// modal box opens, a WindowDriver must already be waiting to answer it, and where the dialog
// closes, the test pumps messages until its handle is null.
class FileLockDialogTest : public MainDialogFixture
{};

// Looks the entry up by position, as a separator has no text or useful id to search for. If the
// call fails the buffer stays empty, and text beyond 127 characters is cut.
std::wstring MenuText(HMENU menu, int position)
{
    wchar_t text[128] = L"";
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return text;
}

} // namespace

TEST_F(FileLockDialogTest, OpensWithDefaultKeyMaskedAndEncryptFocused)
{
    EXPECT_EQ(TextOf(Item(IDC_KEY)), L"brisonet");
    EXPECT_EQ(SendMessageW(Item(IDC_KEY), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ENCRYPT)));
    EXPECT_EQ(GetFocus(), Item(IDC_ENCRYPT));
    EXPECT_EQ(TextOf(m_dialog->m_hWnd), L"Tarnwell");
    EXPECT_EQ(SendMessageW(m_dialog->m_hWnd, WM_GETICON, ICON_BIG, 0),
              reinterpret_cast<LRESULT>(m_dialog->m_hIcon));
    EXPECT_NE(m_dialog->m_hIcon, nullptr);
    // Opening the dialog with the built-in key must not create the settings folder.
    EXPECT_FALSE(std::filesystem::exists(DefaultKeyFile().parent_path())) << "nothing is written";
}

TEST_F(FileLockDialogTest, ControlsInTemplateOrderWithTheirTexts)
{
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_MAIN);
    ASSERT_NE(tmpl, nullptr);
    std::vector<HWND> tabStops;
    for (const TemplateControl& control : tmpl->controls) {
        // An id of -1 marks a control that is not addressed by number, so Item could not find it.
        if (control.id == -1)
            continue;
        if (control.id != IDC_KEY) { // which holds DefaultKey by now
            EXPECT_EQ(TextOf(Item(control.id)), WideFromUtf8(control.text)) << control.id;
        }
        if (control.style & WS_TABSTOP)
            tabStops.push_back(Item(control.id));
    }
    EXPECT_EQ(GetWindowLongW(Item(IDC_ENCRYPT), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // DM_GETDEFID puts the id in the low word and a flag in the high word.
    EXPECT_EQ(LOWORD(SendMessageW(m_dialog->m_hWnd, DM_GETDEFID, 0, 0)), IDC_ENCRYPT);

    // The tab stops in template order: Encrypt, Exit, key field, Decrypt, Help.
    ASSERT_EQ(tabStops.size(), 5u);
    std::vector<HWND> order;
    HWND at = Item(IDC_ENCRYPT);
    for (std::size_t i = 0; i < tabStops.size(); ++i) {
        order.push_back(at);
        // GetNextDlgTabItem skips disabled controls, so this walk needs Encrypt enabled by the
        // eight-character key. Five steps record five controls, and the fifth step leads back to
        // Encrypt.
        at = GetNextDlgTabItem(m_dialog->m_hWnd, at, FALSE);
    }
    EXPECT_EQ(order, tabStops);
    EXPECT_EQ(at, Item(IDC_ENCRYPT)) << "and round again";
}

TEST_F(FileLockDialogTest, EncryptIsEnabledExactlyAtEightBytes)
{
    const struct {
        const wchar_t* key;
        bool encrypt;
    } cases[] = {
        {L"abcdefgh", true},
        {L"abcdefg", false},
        {L"abcdefghi", false},
        {L"", false},
        {L"        ", true},      // spaces count
        {L"\u00e4bcdefgh", true}, // one byte in the ANSI code page (1252 here)
        {L"\u00e4bcdefg", false},
        // A character the code page lacks: no best fit ("a" for a with
        // macron), no "?", so no file is locked under another key.
        {L"\u0101bcdefgh", false},
        {L"\u4e2dbcdefgh", false},
    };
    ASSERT_EQ(GetACP(), 1252u) << "the cases count bytes of code page 1252";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key of " << wcslen(c.key) << " characters");
        SetKey(c.key);
        // IsWindowEnabled promises only a nonzero value, so it is turned into a bool before
        // comparing.
        EXPECT_EQ(IsWindowEnabled(Item(IDC_ENCRYPT)) != FALSE, c.encrypt);
        // Decrypt, Help and Exit stay available whatever the key, even an empty one.
        EXPECT_TRUE(IsWindowEnabled(Item(IDC_DECRYPT)));
        EXPECT_TRUE(IsWindowEnabled(Item(IDC_HELPBTN)));
        EXPECT_TRUE(IsWindowEnabled(Item(IDCANCEL)));
    }
}

// Typing and deleting, as the keyboard sends them to the field.
TEST_F(FileLockDialogTest, TypingANinthCharacterAndDeletingItAgain)
{
    const HWND key = Item(IDC_KEY);
    SetFocus(key);
    // Puts the caret after the eighth character with nothing selected; otherwise the typed x could
    // replace the key or land in front of it.
    SendMessageW(key, EM_SETSEL, 8, 8);
    SendMessageW(key, WM_CHAR, L'x', 1);
    EXPECT_EQ(TextOf(key), L"brisonetx");
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ENCRYPT)));
    SendMessageW(key, WM_CHAR, VK_BACK, 1);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ENCRYPT)));
    // The first backspace brings nine characters back to eight, this one leaves seven, so both
    // sides of the limit are crossed.
    SendMessageW(key, WM_CHAR, VK_BACK, 1);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ENCRYPT)));
}

TEST_F(FileLockDialogTest, KeyIsTheFirstEightAnsiBytes)
{
    const struct {
        const wchar_t* field;
        std::string key;
    } cases[] = {
        {L"abcdefgh", "abcdefgh"},
        {L"abcdefghijk", "abcdefgh"},
        {L"abc", "abc"},
        {L"", ""},
        {L"\u00e4\u00f6\u00fc", "\xe4\xf6\xfc"}, // code page 1252
        {L"\u0101bcdefgh", ""},                  // not in it: a key matching no file
    };
    for (const auto& c : cases) {
        SetKey(c.field);
        // ReadKey cuts a long key while the Encrypt button refuses it: eleven characters give
        // "abcdefgh" here, though Encrypt is disabled at that length. A short key comes back as it
        // is, without padding.
        EXPECT_EQ(m_dialog->ReadKey(), c.key);
    }
}

TEST_F(FileLockDialogTest, SystemMenuEndsWithTheAboutEntry)
{
    // FALSE asks for the window's own copy of the menu; TRUE would reset it and lose the added
    // entry.
    const HMENU menu = GetSystemMenu(m_dialog->m_hWnd, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    // Keeps count - 2 from going below zero.
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(MenuText(menu, count - 1), L"&About Quorvel...");
    EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUT));
}

TEST_F(FileLockDialogTest, AboutEntryAndHelpButtonOpenTheAboutBox)
{
    // The entry's number with any low 4 bits, and the Help button.
    const std::vector<std::function<void()>> ways = {
        [&] { SendMessageW(m_dialog->m_hWnd, WM_SYSCOMMAND, IDM_ABOUT, 0); },
        [&] { SendMessageW(m_dialog->m_hWnd, WM_SYSCOMMAND, IDM_ABOUT | 0xF, 0); },
        [&] { Click(IDC_HELPBTN); },
    };
    for (const auto& open : ways) {
        std::vector<WindowSeen> seen;
        {
            WindowDriver driver(WindowDriver::RecordAndOk(seen));
            // Returns only when the driver has closed the box, so the owner can be checked as
            // enabled again below.
            open();
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, L"About Quorvel");
        EXPECT_EQ(seen[0].owner, m_dialog->m_hWnd);
        EXPECT_FALSE(seen[0].ownerEnabled) << "the main dialog takes no input meanwhile";
        EXPECT_TRUE(IsWindowEnabled(m_dialog->m_hWnd));
        EXPECT_EQ(TextOf(Item(IDC_KEY)), L"brisonet");
    }
}

TEST_F(FileLockDialogTest, CloseInTheSystemMenuClosesTheDialogWithoutAbout)
{
    // Would press OK on an About box, so that one opened by mistake fails the count below instead
    // of blocking the test.
    WindowDriver driver([](HWND window) { WindowDriver::PressButton(window, IDOK); });
    SendMessageW(m_dialog->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_dialog->m_hWnd == nullptr; }));
    EXPECT_EQ(driver.Count(), 0);
}

TEST_F(FileLockDialogTest, MinimisedIconStandsInTheMiddleRoundedTowardZero)
{
    // The icon is 32 wide. The expected values fit (width - 32 + 1) / 2 in integer division: 36
    // gives 5 / 2 = 2, 31 gives 0, and 30 gives -1 / 2 = 0. Rounding down, or leaving out the + 1,
    // would give -1 for 30.
    const struct {
        LONG width;
        LONG x;
    } cases[] = {{36, 2}, {31, 0}, {30, 0}};
    for (const auto& c : cases) {
        const POINT at = MinimisedIconPosition(RECT{0, 0, c.width, c.width}, 32, 32);
        EXPECT_EQ(at.x, c.x) << c.width;
        EXPECT_EQ(at.y, c.x) << c.width;
    }
    EXPECT_EQ(SendMessageW(m_dialog->m_hWnd, WM_QUERYDRAGICON, 0, 0),
              reinterpret_cast<LRESULT>(m_dialog->m_hIcon));
}
