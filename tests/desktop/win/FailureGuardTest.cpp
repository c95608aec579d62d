// The guard around every message of a dialog: what leaves a handler is
// reported in a box by the program's convention, and the dialog stays open.
#include "WinFixture.h"

#include "core/FileException.h"
#include "desktop/win/Dialog.h"
#include "desktop/win/FailureGuard.h"
#include "res/resource.h"

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// A dialog from the About box's template whose handlers fail as a test asks.
class FailingDialog : public CDialog
{
public:
    FailingDialog()
        : CDialog(IDD_ABOUT)
    {
    }
    // Set it before sending 4242 or 0x4240: an empty std::function throws bad_function_call, which
    // would be reported in place of the failure wanted.
    std::function<void()> m_fail;

protected:
    // Throws from inside the command handler, so the exception leaves through the same path as a
    // real button's. Other commands, and 4242 when m_fail returns, go on to CDialog.
    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        if (id == 4242)
            m_fail();
        return CDialog::OnCommand(id, code, control);
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR&) override
    {
        // The low four bits of a WM_SYSCOMMAND number belong to the system, so the test's number
        // has them clear.
        if (message == WM_SYSCOMMAND && wParam == 0x4240)
            m_fail();
        return false;
    }
};

class FailureGuardTest : public WinFixture
{};

} // namespace

TEST_F(FailureGuardTest, ReportsWhatLeavesAHandlerAndTheDialogStaysOpen)
{
    FailingDialog dialog;
    AfxGetApp()->m_pMainWnd = &dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    ShowWindow(dialog.m_hWnd, SW_SHOW);
    // WM_COMMAND carries the control's handle in lParam, and zero when it comes from a menu. Any
    // control will do here; the id 4242 selects the handler, not the handle.
    const HWND control = dialog.GetDlgItem(IDOK);

    enum class From { control, menu, systemMenu };
    // The same runtime_error appears under control and menu because its text depends on where the
    // command came from, while file errors keep their own text from either. The thrown 42 covers
    // exceptions not derived from std::exception. Only out of memory expects a topmost box.
    const struct {
        const char* name;
        std::function<void()> fail;
        From from;
        const wchar_t* text;
        WindowSeen::Icon icon;
        bool systemModal;
    } cases[] = {
        {"file error", [] { throw CFileException(CFileException::accessDenied, 5, "C:\\v\\film.mkv"); },
         From::control, L"Access to C:\\v\\film.mkv was denied.", WindowSeen::Icon::stop, false},
        {"unnamed file error", [] { throw CFileException(CFileException::diskFull, -1, ""); }, From::control,
         L"Disk full while accessing an unnamed file.", WindowSeen::Icon::stop, false},
        {"file error from a menu", [] { throw CFileException(CFileException::badSeek, -1, ""); }, From::menu,
         L"Seek failed on an unnamed file", WindowSeen::Icon::stop, false},
        {"out of memory", [] { throw std::bad_alloc(); }, From::control, L"Out of memory.",
         WindowSeen::Icon::exclamation, true},
        {"other, control", [] { throw std::runtime_error("details"); }, From::control,
         L"Internal application error.", WindowSeen::Icon::stop, false},
        {"other, menu", [] { throw std::runtime_error("details"); }, From::menu, L"Command failed.",
         WindowSeen::Icon::stop, false},
        {"other, system menu", [] { throw 42; }, From::systemMenu, L"Command failed.", WindowSeen::Icon::stop,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.m_fail = c.fail;
        std::vector<WindowSeen> boxes;
        // Neither 0 nor 1, so the check below passes only if SendMessageW returned 1. The system
        // menu case leaves it at -1 and is not checked.
        LRESULT result = -1;
        {
            // Must exist before the message is sent: the box opens inside SendMessageW, which
            // returns only after the driver has pressed OK.
            WindowDriver driver(WindowDriver::RecordAndOk(boxes));
            switch (c.from) {
            case From::control:
                result = SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(control));
                break;
            case From::menu:
                result = SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(4242, 0), 0);
                break;
            case From::systemMenu:
                SendMessageW(dialog.m_hWnd, WM_SYSCOMMAND, 0x4240, 0);
                break;
            }
        }
        // Stops here if no box was recorded, since the checks below read boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, L"win_tests");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, c.icon);
        EXPECT_EQ(boxes[0].topmost, c.systemModal);
        EXPECT_EQ(boxes[0].owner, dialog.m_hWnd);
        if (c.from != From::systemMenu) {
            EXPECT_EQ(result, 1) << "the command counts as handled";
        }
        EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    }
    dialog.EndDialog(IDCANCEL);
}

TEST(RunGuarded, GivesTheHandlersResultOrTheReportsResult)
{
    // A handler that returns keeps its own result, 7, and opens no box; no driver is there yet to
    // answer one.
    EXPECT_EQ(RunGuarded(WM_COMMAND, 0, [] { return LRESULT{7}; }), 7);
    std::vector<WindowSeen> boxes;
    {
        WindowDriver driver(WindowDriver::RecordAndOk(boxes));
        EXPECT_EQ(RunGuarded(WM_COMMAND, 1, []() -> LRESULT { throw std::runtime_error("x"); }), 1)
            << "a command counts as handled";
        // Outside WM_COMMAND a failure gives 0 and not 1, but it is still reported, which makes
        // the second of the two boxes counted below.
        EXPECT_EQ(RunGuarded(WM_TIMER, 0, []() -> LRESULT { throw std::runtime_error("x"); }), 0);
    }
    EXPECT_EQ(boxes.size(), 2u);
}
