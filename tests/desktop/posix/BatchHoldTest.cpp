// The batch's promise to the user on real files, where Linux lets the test
// see it: no file is held while a box waits for the user, and a failure in
// the middle of a chunk of files leaves the files after it as they were.
#include "BatchSpy.h"
#include "FakeFront.h"
#include "FileHolders.h"
#include "ModelFixture.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "core/FileLock.h"
#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A file-size limit on this process while it lives (ulimit -f): a write past
// it fails, which no other way makes one file of a batch fail in its step.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        const rlimit limit = {bytes, m_saved.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Should the file layer not keep the signal from ending the program.
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
    void (*m_savedSignal)(int) = SIG_DFL;
};

class BatchHoldTest : public ModelFixture
{};

} // namespace

// While each "Invalid key" box waits for the user, another program can
// take every file of the batch for itself: the batch holds none of them.
// Both at the batch's own chunks and at chunks of 4 files.
TEST_F(BatchHoldTest, InvalidKeyBoxesComeWithNoFileHeld)
{
    for (const unsigned jobs : {0u, 4u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::vector<std::string> paths;
        for (int i = 0; i < 14; ++i) {
            paths.push_back(MakePlain(std::to_string(jobs) + "-" + std::to_string(i) + ".avi"));
            EncryptFile(paths.back(), i % 3 == 0 ? "Qwertyui" : "Abcdefgh");
        }
        m_front.chosen = paths;
        m_front.boxes.clear();
        std::vector<std::string> heldAtBox;
        m_front.onBox = [&](std::string_view) {
            for (const std::string& path : paths)
                if (const std::string why = WhyOthersCannotTakeAlone(path); !why.empty())
                    heldAtBox.push_back(why);
        };
        BatchLog log;
        log.jobs = jobs;
        m_model.m_fileBatch = WatchedBatch(log);
        m_model.OnDecrypt();

        EXPECT_EQ(m_front.boxes.size(), 5u);
        EXPECT_EQ(heldAtBox, std::vector<std::string>());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::string name = std::to_string(jobs) + "-" + std::to_string(i) + ".avi";
            EXPECT_EQ(ReadFile(paths[i]), i % 3 == 0 ? Locked(Plain(name), "Qwertyui") : Plain(name)) << i;
        }
    }
}

// The fourth of eight files fails in the middle of its chunk: Encrypt at a
// file that the size limit keeps from growing (its step fails), Decrypt at
// a folder (it cannot be opened). The files before it are done, the file
// itself and those after it are exactly as they were, and the failure
// leaves the command naming the file.
TEST_F(BatchHoldTest, AFailureInTheMiddleOfAChunkLeavesTheFilesAfterItAsTheyWere)
{
    constexpr std::size_t kLimit = 4096;
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        const std::string prefix = encrypt ? "e" : "d";
        std::vector<std::string> paths;
        std::vector<std::string> before;
        for (int i = 0; i < 8; ++i) {
            const std::string name = prefix + std::to_string(i) + ".avi";
            if (i == 3 && !encrypt) {
                paths.push_back(m_dir / name);
                std::filesystem::create_directory(paths.back());
                before.emplace_back();
                continue;
            }
            paths.push_back(MakePlain(name, i == 3 ? kLimit : 0));
            if (!encrypt)
                EncryptFile(paths.back(), "Abcdefgh");
            before.push_back(ReadFile(paths.back()));
        }
        m_front.chosen = paths;
        BatchLog log;
        log.jobs = 8;
        m_model.m_fileBatch = WatchedBatch(log);
        {
            FileSizeLimit limit(kLimit);
            ASSERT_TRUE(limit.Set());
            try {
                encrypt ? m_model.OnEncrypt() : m_model.OnDecrypt();
                ADD_FAILURE() << "no failure left the command";
            } catch (const CFileException& error) {
                EXPECT_EQ(error.m_cause, encrypt ? CFileException::diskFull : CFileException::accessDenied);
                EXPECT_EQ(error.m_strFileName, paths[3]);
            }
        }
        ASSERT_FALSE(log.chunks.empty());
        EXPECT_TRUE(log.chunks.back().first <= 3 && 3 < log.chunks.back().second)
            << "the failed file was not in the last chunk";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::string name = prefix + std::to_string(i) + ".avi";
            if (i < 3) {
                EXPECT_EQ(ReadFile(paths[i]), encrypt ? Locked(Plain(name), "Abcdefgh") : Plain(name)) << i;
            } else if (i > 3 || encrypt) {
                EXPECT_EQ(ReadFile(paths[i]), before[i]) << i;
            }
        }
        EXPECT_TRUE(m_front.boxes.empty());
    }
}
