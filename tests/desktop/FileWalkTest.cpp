// The walk over chosen paths with the real operations on real files; the
// front's part (existence check, key field, progress) as plain functions.
#include "TestFiles.h"

#include "core/FileException.h"
#include "core/FileLock.h"
#include "desktop/FileWalk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

class FileWalkTest : public testing::Test
{
protected:
    std::string MakePlain(const std::string& name)
    {
        const std::string path = m_dir / name;
        WriteFile(path, Plain(name));
        return path;
    }

    // The front's steps: the file system's answer, and a key field that
    // counts how often it is read and may change between reads.
    WalkSteps Steps()
    {
        WalkSteps steps;
        steps.exists = [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                           error);
        };
        steps.readKey = [this] {
            ++m_keyReads;
            return m_keys.at(m_keyReads - 1);
        };
        return steps;
    }

    TempDir m_dir;
    std::vector<std::string> m_keys;
    std::size_t m_keyReads = 0;
};

} // namespace

TEST_F(FileWalkTest, SkipsWhatIsGoneAndReadsTheKeyForEachFile)
{
    const std::vector<std::string> paths = {MakePlain("a.avi"), m_dir / "gone.avi", MakePlain("b.mkv")};
    m_keys = {"Abcdefgh", "Zyxwvuts"};
    WalkChosenFiles(paths, EncryptOperation(), Steps());

    EXPECT_EQ(m_keyReads, 2u) << "no key is read for a path that is gone";
    EXPECT_EQ(ReadFile(paths[0]), Locked(Plain("a.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(paths[2]), Locked(Plain("b.mkv"), "Zyxwvuts"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "gone.avi"));
}

TEST_F(FileWalkTest, AWrongKeyIsReportedAndTheWalkGoesOn)
{
    const std::vector<std::string> paths = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    EncryptFile(paths[0], "Qwertyui");
    EncryptFile(paths[1], "Abcdefgh");
    EncryptFile(paths[2], "Qwertyui");
    m_keys.assign(3, "Abcdefgh");

    // Each report comes after its file is done and before the next begins.
    std::vector<std::string> reports;
    WalkChosenFiles(paths, DecryptOperation([&] { reports.push_back(std::to_string(m_keyReads)); }), Steps());

    EXPECT_EQ(reports, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(ReadFile(paths[0]), Locked(Plain("1.avi"), "Qwertyui"));
    EXPECT_EQ(ReadFile(paths[1]), Plain("2.avi"));
    EXPECT_EQ(ReadFile(paths[2]), Locked(Plain("3.avi"), "Qwertyui"));
}

// A folder exists but is no file: the operation refuses it with a file
// error, which ends the walk there and leaves it.
TEST_F(FileWalkTest, AFileErrorEndsTheWalkAtThatFile)
{
    const std::string folder = m_dir / "folder.avi";
    std::filesystem::create_directory(folder);
    const std::vector<std::string> paths = {MakePlain("1.avi"), folder, MakePlain("3.avi")};
    m_keys.assign(3, "Abcdefgh");

    EXPECT_THROW(WalkChosenFiles(paths, EncryptOperation(), Steps()), CFileException);
    EXPECT_EQ(m_keyReads, 2u);
    EXPECT_EQ(ReadFile(paths[0]), Locked(Plain("1.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(paths[2]), Plain("3.avi"));
}

TEST_F(FileWalkTest, StopsBeforeTheNextFileWhenTheFrontSaysSo)
{
    const std::vector<std::string> paths = {MakePlain("1.avi"), MakePlain("2.avi"), MakePlain("3.avi")};
    m_keys.assign(3, "Abcdefgh");
    std::vector<std::size_t> asked;
    WalkSteps steps = Steps();
    steps.goOn = [&](std::size_t done) {
        asked.push_back(done);
        return done < 2;
    };
    WalkChosenFiles(paths, EncryptOperation(), steps);

    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(ReadFile(paths[1]), Locked(Plain("2.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(paths[2]), Plain("3.avi"));
}
