#pragma once

// A test of the desktop program: the help launcher is restored and the main
// window unset after it, and no window may be left open at its end.

#include "ModalDriver.h"
#include "desktop/qt/Dialog.h"
#include "desktop/qt/WinApp.h"

#include <gtest/gtest.h>

#include <memory>

class GuiFixture : public testing::Test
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
        QCoreApplication::processEvents();
        EXPECT_TRUE(VisibleTopLevelWindows().isEmpty()) << "a window was left open";
    }

    CWinApp::HelpLauncher m_savedLauncher;
};

// A test of the framework: a plain dialog, not yet shown, is the
// application's main window for the length of the test.
class MainWindowFixture : public GuiFixture
{
protected:
    static constexpr int kTemplateId = 4242;

    void SetUp() override
    {
        GuiFixture::SetUp();
        m_window = std::make_unique<CDialog>(kTemplateId, nullptr);
        AfxGetApp()->m_pMainWnd = m_window.get();
    }

    void TearDown() override
    {
        m_window.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<CDialog> m_window;
};
