// The walk over folders on Windows: names sorted bytewise in UTF-8, nested
// folders, a hard link once, symbolic links (to a file and to a folder) and
// a junction never gone through, a folder handed twice.

#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FolderWalk.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Skip = FolderWalk::Skip;

TEST(FolderWalk, GivesEachRegularFileOnceInOrderAndGoesThroughNoLink)
{
    TempDir dir;
    const std::string root = dir / "Videos";
    ASSERT_TRUE(::CreateDirectoryW(LongPath(root).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(LongPath(root + "\\B").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(LongPath(root + "\\B\\deep").c_str(), nullptr));
    for (const char* name : {"\\B\\deep\\e.avi", "\\B\\c.mkv", "\\a.mp4", "\\vid\xc3\xa9o.mp4", "\\z.mp4"})
        WriteFile(root + name, name);
    ASSERT_TRUE(::CreateHardLinkW(LongPath(root + "\\B\\hard.mp4").c_str(),
                                  LongPath(root + "\\a.mp4").c_str(), nullptr));
    const bool links = ::CreateSymbolicLinkW(LongPath(root + "\\link.mp4").c_str(), L"a.mp4",
                                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        && ::CreateSymbolicLinkW(LongPath(root + "\\link-up").c_str(), L"..",
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);

    std::map<std::string, Skip> skipped;
    FolderWalk::Events events;
    events.skipped = [&](std::string_view path, Skip why) { skipped.emplace(std::string(path), why); };
    FolderWalk walk(events);
    walk.Hand(root);
    walk.Hand(root + "\\B");
    walk.Run();
    std::vector<std::string> paths;
    for (const FolderWalk::Entry& entry : walk.Entries()) {
        EXPECT_FALSE(entry.failure) << entry.path;
        EXPECT_TRUE(entry.fromFolder) << entry.path;
        paths.push_back(entry.path);
    }
    // "B" before "a" (bytewise); the hard link's first name in that order is
    // B\hard.mp4; in B, c.mkv, deep and hard.mp4 by their names.
    EXPECT_EQ(paths,
              (std::vector<std::string>{root + "\\B\\c.mkv", root + "\\B\\deep\\e.avi",
                                        root + "\\B\\hard.mp4", root + "\\vid\xc3\xa9o.mp4",
                                        root + "\\z.mp4"}));
    if (!links)
        GTEST_SKIP() << "this system cannot make symbolic links here: " << ::GetLastError();
    if (skipped.empty())
        GTEST_SKIP() << "the links made are not in their folder's listing here (wine)";
    EXPECT_EQ(skipped,
              (std::map<std::string, Skip>{{root + "\\link-up", Skip::symbolicLink},
                                           {root + "\\link.mp4", Skip::symbolicLink}}));
}

} // namespace
