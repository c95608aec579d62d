// The batch's journal keeper and the filesystems its chunks are on.
#include "TestFiles.h"

#include "core/Batch.h"
#include "core/Journal.h"
#include "core/JournalFile.h"
#include "core/JournalKeeper.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The batch's journal keeper: a lock's chunk on a disk brings the records of
// the files after it (so that later chunks need no write of their own); a
// chunk kept in memory only (tmpfs) is recorded alone, written without a
// wait, and never taken to cover a later chunk on a disk.
class KeeperFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* state = std::getenv("XDG_STATE_HOME");
        m_hadState = state != nullptr;
        m_savedState = state ? state : "";
        ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
        for (int i = 0; i < 4; ++i) {
            const std::string number = std::to_string(i);
            m_paths.push_back(m_dir / std::string("f").append(number));
            WriteFile(m_paths.back(), std::string("plain content ").append(number));
        }
        m_names.assign(m_paths.begin(), m_paths.end());
    }
    void TearDown() override
    {
        if (m_hadState)
            ::setenv("XDG_STATE_HOME", m_savedState.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    BatchJournalRecord Record(std::size_t i, bool inMemory) const
    {
        BatchJournalRecord record;
        record.operation = BatchOperation::encrypt;
        record.path = m_names[i];
        const std::optional<FileId> id = IdentityOf(m_paths[i]);
        EXPECT_TRUE(id.has_value());
        record.device = id ? id->device : 0;
        record.file = id ? id->file : 0;
        record.lengthBefore = ReadFile(m_paths[i]).size();
        record.inMemory = inMemory;
        return record;
    }
    // The paths the running batch's journal tells of.
    std::vector<std::string> Journaled() const
    {
        std::vector<std::string> paths;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(JournalFolder().value(), error))
            for (const JournalRecord& record : DecodeJournal(ReadFile(entry.path())))
                paths.push_back(record.path);
        return paths;
    }

    TempDir m_dir;
    bool m_hadState = false;
    std::string m_savedState;
    std::vector<std::string> m_paths;
    std::vector<std::string_view> m_names;
};

TEST_F(KeeperFixture, AChunkOnADiskBringsTheFilesAfterItAndOneInMemoryOnlyItsOwn)
{
    {
        JournalKeeper keeper(true);
        keeper.Expect(JournalOperation::lock, m_names);
        const std::vector<BatchJournalRecord> chunk = {Record(0, false), Record(1, false)};
        keeper.BeginChunk(chunk);
        EXPECT_EQ(Journaled(), m_paths);
    }
    {
        JournalKeeper keeper(true);
        keeper.Expect(JournalOperation::lock, m_names);
        const std::vector<BatchJournalRecord> chunk = {Record(0, true), Record(1, true)};
        keeper.BeginChunk(chunk);
        EXPECT_EQ(Journaled(), std::vector<std::string>(m_paths.begin(), m_paths.begin() + 2));
        keeper.EndChunk();
        // The next chunk is on a disk: its records are written, durably,
        // with the files after it.
        const std::vector<BatchJournalRecord> next = {Record(2, false)};
        keeper.BeginChunk(next);
        EXPECT_EQ(Journaled(), std::vector<std::string>(m_paths.begin() + 2, m_paths.end()));
    }
    EXPECT_TRUE(Journaled().empty()) << "the journal goes with the batch";
}

} // namespace
