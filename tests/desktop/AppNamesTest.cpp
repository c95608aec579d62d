/*
 * Checks how a program's path is split into its folder and its name without extension, by running
 * one table of paths through DeriveAppNames.
 */
#include "desktop/AppNames.h"

#include <gtest/gtest.h>

TEST(AppNames, ComeFromTheExecutablesFileName)
{
    const struct {
        const char* path;
        // Given by each row instead of taken from the system, so one build checks both rule sets.
        std::string_view separators;
        // Runs through the last separator and keeps it: "D:Quorvel.exe" gives "D:", and a bare
        // "Quorvel.EXE" gives an empty folder.
        const char* folder;
        // Expected exeName: only the last extension goes, so "My.Prog.bin" gives "My.Prog".
        const char* title;
    } cases[] = {
        // Linux: only "/" separates folders.
        {"/opt/x/Quorvel", kPosixFolderSeparators, "/opt/x/", "Quorvel"},
        {"/opt/x/X.EXE", kPosixFolderSeparators, "/opt/x/", "X"},
        {"/opt/x/x.exe", kPosixFolderSeparators, "/opt/x/", "x"},
        {"/opt/x.y/Quorvel", kPosixFolderSeparators, "/opt/x.y/",
         "Quorvel"}, // a dot in the folder is no extension
        {"/a/b/My.Prog.bin", kPosixFolderSeparators, "/a/b/", "My.Prog"},
        {"/a/b/Prog.", kPosixFolderSeparators, "/a/b/", "Prog"},
        {"/a/b/.hidden", kPosixFolderSeparators, "/a/b/", ".hidden"}, // a leading dot starts no extension
        {"/a/b:c/Odd\\Name", kPosixFolderSeparators, "/a/b:c/", "Odd\\Name"},
        {"Quorvel.EXE", kPosixFolderSeparators, "", "Quorvel"},
        // Windows: "\", "/" and a drive's ":".
        {"C:\\Program Files\\Tarnwell\\Quorvel.exe", kWindowsFolderSeparators,
         "C:\\Program Files\\Tarnwell\\", "Quorvel"},
        {"C:\\x.y\\X.EXE", kWindowsFolderSeparators, "C:\\x.y\\", "X"},
        {"C:/mixed\\dir/Quorvel.EXE", kWindowsFolderSeparators, "C:/mixed\\dir/", "Quorvel"},
        {"D:Quorvel.exe", kWindowsFolderSeparators, "D:", "Quorvel"},
        {"\\\\server\\share\\Vid\xc3\xa9o.exe", kWindowsFolderSeparators, "\\\\server\\share\\",
         "Vid\xc3\xa9o"}, // UTF-8 passes through
    };
    for (const auto& c : cases) {
        // The checks below do not stop the loop, so a failure must say which path it came from.
        SCOPED_TRACE(c.path);
        const AppNames names = DeriveAppNames(c.path, c.separators);
        EXPECT_EQ(names.folder, c.folder);
        EXPECT_EQ(names.exeName, c.title);
    }
}
