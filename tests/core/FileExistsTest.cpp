// The existence check of a chosen path on real files: what is there, and
// what is gone, on every system.
#include "TestFiles.h"

#include "core/FileExists.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FileExists, AFileOrAFolderIsThereAndWhatIsGoneIsNot)
{
    TempDir dir;
    WriteFile(dir / "clip.avi", "0123456789");
    std::filesystem::create_directory(std::filesystem::u8path(dir / "folder.avi"));

    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {dir / "clip.avi", true},
        {dir / "folder.avi", true},
        {dir.Path(), true},
        {dir / "gone.avi", false},
        // The folder the file was chosen in has gone, or a file stands in
        // its place: the file is gone all the same.
        {(dir / "gone") + "/clip.avi", false},
        {(dir / "clip.avi") + "/child", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}
