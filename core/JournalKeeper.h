#pragma once

#include "core/Batch.h"
#include "core/Journal.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class JournalFile;

// The journal of one running batch (core/Journal.h), as the batch engine
// (core/Batch.h) keeps it through its hook: before a chunk's first step, the
// records of its files, on the disk (one barrier on the journal's
// filesystem; the first chunk's also makes the new journal's name durable);
// after the chunk's last barrier they go (cut, with no wait: records of
// files already whole do no harm should the cut not reach the disk). The
// journal is deleted when the object goes, or at End().
//
// A journal that cannot be written never stops the batch: the problem is
// said once (sayProblem), and the batch goes on without one.
class JournalKeeper : public BatchJournal
{
public:
    // A benchmark measures the batch without it (enabled false): the
    // program itself always keeps one.
    explicit JournalKeeper(bool enabled = true, std::function<void(const std::string&)> sayProblem = {});
    ~JournalKeeper() override;
    JournalKeeper(const JournalKeeper&) = delete;
    JournalKeeper& operator=(const JournalKeeper&) = delete;

    // The engine's hook.
    void BeginChunk(std::span<const BatchJournalRecord> records) override;
    void EndChunk() noexcept override;

    // Whether records are still written: not when switched off, nor once the
    // journal has failed.
    bool Keeping() const { return m_enabled && !m_failed; }

    // Records the files about to be changed (records the batch made itself,
    // core/JournalFile.h's DescribeForJournal). False when no journal is kept.
    bool Record(const std::vector<JournalRecord>& records);
    // The batch is over: every file is whole. Deletes the journal.
    void End() noexcept;

    // Once the journal has failed: the sentence to say, once (for a front
    // that says it itself rather than through sayProblem).
    std::optional<std::string> ProblemToSay();

private:
    bool m_enabled;
    std::function<void(const std::string&)> m_sayProblem;
    bool m_failed = false;
    bool m_said = false;
    bool m_holdsRecords = false;
    std::string m_problem;
    std::unique_ptr<JournalFile> m_file;
    std::vector<JournalRecord> m_records; // one buffer for every chunk
};
