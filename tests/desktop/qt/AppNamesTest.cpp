#include "desktop/qt/WinApp.h"

#include <gtest/gtest.h>

// The rules themselves are tested in tests/desktop; here the names of the
// running program, as the application object holds them.
TEST(AppNames, AreThoseOfTheRunningProgram)
{
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->m_pszExeName, "gui_tests");
    EXPECT_EQ(QCoreApplication::applicationName(), "gui_tests");
}
