#pragma once

#include "core/Batch.h"
#include "core/Journal.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
// Told the batch's files beforehand (Expect), one write covers many chunks:
// with a chunk's records go those of the files after it, as far as a group
// of kGroup files reaches (looked at by stat alone, their start unknown), and
// a later chunk whose files the journal already tells of, with the lengths
// measured now, needs no write at all. One file after another thus waits for
// the journal's disk once every kGroup files, not once a file. A chunk of
// kAheadBelow files or more brings only its own records: the chunks after
// it are as large, and looking at a thousand files ahead (4-5 ms on a disk)
// costs more than the one write per chunk it would save (1-2 ms).
//
// A chunk whose files are all kept in memory only (tmpfs: a power cut takes
// them with it) has its own records written and not waited for: they need
// only survive a kill.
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

    // The files of the batch, in its order, and what it does to them; views
    // that outlive the object.
    void Expect(JournalOperation operation, std::span<const std::string_view> files);

    // The engine's hook.
    void BeginChunk(std::span<const BatchJournalRecord> records) override;
    void EndChunk() noexcept override;

    // Whether records are still written: not when switched off, nor once the
    // journal has failed.
    bool Keeping() const { return m_enabled && !m_failed; }

    // Records the files about to be changed (records the batch made itself,
    // core/JournalFile.h's DescribeForJournal), on the disk once it returns
    // unless durable is false (only files that a power cut takes with it).
    // False when no journal is kept.
    bool Record(const std::vector<JournalRecord>& records, bool durable = true);
    // The batch is over: every file is whole. Deletes the journal.
    void End() noexcept;

    // Once the journal has failed: the sentence to say, once (for a front
    // that says it itself rather than through sayProblem).
    std::optional<std::string> ProblemToSay();

    static constexpr std::size_t kGroup = 1024;
    static constexpr std::size_t kAheadBelow = 16;

private:
    // Whether the journal already tells of the file as it is now.
    bool Covers(const BatchJournalRecord& record) const;
    // Where path stands in the expected files, from the last chunk's on.
    std::optional<std::size_t> PlaceOf(std::string_view path);

    bool m_enabled;
    JournalOperation m_operation = JournalOperation::lock;
    std::span<const std::string_view> m_expected;
    std::size_t m_cursor = 0;
    std::vector<std::pair<FileId, std::uint64_t>> m_covered; // sorted by identity
    bool m_coveredDurably = true;                            // m_covered's records were made durable
    std::function<void(const std::string&)> m_sayProblem;
    bool m_failed = false;
    bool m_said = false;
    bool m_holdsRecords = false;
    std::string m_problem;
    std::unique_ptr<JournalFile> m_file;
    std::vector<JournalRecord> m_records; // one buffer for every chunk
};
