#include "desktop/AppNames.h"

#include <gtest/gtest.h>

TEST(AppNames, ComeFromTheExecutablesFileName)
{
    const struct {
        const char* path;
        std::string_view separators;
        const char* folder;
        const char* title;
        const char* helpFile;
    } cases[] = {
        // Linux: only "/" separates folders.
        {"/opt/x/Quorvel", kPosixFolderSeparators, "/opt/x/", "Quorvel", "/opt/x/Quorvel.HLP"},
        {"/opt/x/X.EXE", kPosixFolderSeparators, "/opt/x/", "X", "/opt/x/X.HLP"},
        {"/opt/x/x.exe", kPosixFolderSeparators, "/opt/x/", "x", "/opt/x/x.HLP"},
        {"/opt/x.y/Quorvel", kPosixFolderSeparators, "/opt/x.y/", "Quorvel",
         "/opt/x.y/Quorvel.HLP"}, // a dot in the folder is no extension
        {"/a/b/My.Prog.bin", kPosixFolderSeparators, "/a/b/", "My.Prog", "/a/b/My.Prog.HLP"},
        {"/a/b/Prog.", kPosixFolderSeparators, "/a/b/", "Prog", "/a/b/Prog.HLP"},
        {"/a/b/.hidden", kPosixFolderSeparators, "/a/b/", ".hidden",
         "/a/b/.hidden.HLP"}, // a leading dot starts no extension
        {"/a/b:c/Odd\\Name", kPosixFolderSeparators, "/a/b:c/", "Odd\\Name", "/a/b:c/Odd\\Name.HLP"},
        {"Quorvel.EXE", kPosixFolderSeparators, "", "Quorvel", "Quorvel.HLP"},
        // Windows: "\", "/" and a drive's ":".
        {"C:\\Program Files\\Tarnwell\\Quorvel.exe", kWindowsFolderSeparators,
         "C:\\Program Files\\Tarnwell\\", "Quorvel", "C:\\Program Files\\Tarnwell\\Quorvel.HLP"},
        {"C:\\x.y\\X.EXE", kWindowsFolderSeparators, "C:\\x.y\\", "X", "C:\\x.y\\X.HLP"},
        {"C:/mixed\\dir/Quorvel.EXE", kWindowsFolderSeparators, "C:/mixed\\dir/", "Quorvel",
         "C:/mixed\\dir/Quorvel.HLP"},
        {"D:Quorvel.exe", kWindowsFolderSeparators, "D:", "Quorvel", "D:Quorvel.HLP"},
        {"\\\\server\\share\\Vid\xc3\xa9o.exe", kWindowsFolderSeparators, "\\\\server\\share\\",
         "Vid\xc3\xa9o", "\\\\server\\share\\Vid\xc3\xa9o.HLP"}, // UTF-8 passes through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const AppNames names = DeriveAppNames(c.path, c.separators);
        EXPECT_EQ(names.folder, c.folder);
        EXPECT_EQ(names.exeName, c.title);
        EXPECT_EQ(names.helpFilePath, c.helpFile);
    }
}
