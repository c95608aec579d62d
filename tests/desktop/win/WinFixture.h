#pragma once

// A test of the Windows desktop program: no window may be left open at its
// end, and the help launcher and main window are restored.

#include "TestFiles.h"
#include "WindowDriver.h"

#include "desktop/win/FileLockDialog.h"
#include "desktop/win/WinApp.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class WinFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(AfxGetApp(), nullptr);
        m_savedLauncher = AfxGetApp()->m_helpLauncher;
    }

    void TearDown() override
    {
        AfxGetApp()->m_helpLauncher = m_savedLauncher;
        AfxGetApp()->m_pMainWnd = nullptr;
        EXPECT_FALSE(AnyWindowOpen()) << "a window was left open";
    }

    // Whether a visible top-level window of this thread exists.
    static bool AnyWindowOpen()
    {
        bool open = false;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) -> BOOL {
                if (IsWindowVisible(window))
                    *reinterpret_cast<bool*>(found) = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&open));
        return open;
    }

    CWinApp::HelpLauncher m_savedLauncher;
};

// A test of the main dialog: one, created (without its modal loop) as the
// application's main window, driven by its messages; the user's settings
// folder is a fresh one.
class MainDialogFixture : public WinFixture
{
protected:
    void SetUp() override
    {
        WinFixture::SetUp();
        m_dialog = std::make_unique<CFileLockDialog>();
        AfxGetApp()->m_pMainWnd = m_dialog.get();
        ASSERT_TRUE(m_dialog->Create(nullptr));
    }

    void TearDown() override
    {
        m_dialog.reset();
        WinFixture::TearDown();
    }

    HWND Item(int id) const { return m_dialog->GetDlgItem(id); }

    // A click on a button, as the mouse gives it.
    void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }

    void SetKey(const std::wstring& key) { SetWindowTextW(Item(IDC_KEY), key.c_str()); }

    std::unique_ptr<CFileLockDialog> m_dialog;
};
