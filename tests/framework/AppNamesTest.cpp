#include "framework/AppNames.h"
#include "framework/WinApp.h"

#include <gtest/gtest.h>

TEST(AppNames, ComeFromTheExecutablesFileName)
{
    const struct {
        const char* path;
        const char* title;
        const char* helpFile;
    } cases[] = {
        {"/opt/x/Quorvel", "Quorvel", "/opt/x/Quorvel.HLP"},
        {"/opt/x/X.EXE", "X", "/opt/x/X.HLP"},
        {"/opt/x/x.exe", "x", "/opt/x/x.HLP"},
        {"/opt/x.y/Quorvel", "Quorvel", "/opt/x.y/Quorvel.HLP"}, // a dot in the folder is no extension
        {"/a/b/My.Prog.bin", "My.Prog", "/a/b/My.Prog.HLP"},
        {"/a/b/Prog.", "Prog", "/a/b/Prog.HLP"},
        {"/a/b/.hidden", ".hidden", "/a/b/.hidden.HLP"},           // a leading dot starts no extension
        {"/a/b:c/Odd\\Name", "Odd\\Name", "/a/b:c/Odd\\Name.HLP"}, // only "/" separates folders
        {"Quorvel.EXE", "Quorvel", "Quorvel.HLP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const AppNames names = DeriveAppNames(QString::fromUtf8(c.path));
        EXPECT_EQ(names.exeName, QString::fromUtf8(c.title));
        EXPECT_EQ(names.helpFilePath, QString::fromUtf8(c.helpFile));
    }
}

TEST(AppNames, AreThoseOfTheRunningProgram)
{
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->m_pszExeName, "gui_tests");
    // The help file is the program's own page (HelpTopicTest), not the name's.
    EXPECT_EQ(QCoreApplication::applicationName(), "gui_tests");
}
