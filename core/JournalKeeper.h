#pragma once

#include "core/Journal.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class JournalFile;

// The journal of one running batch (core/Journal.h), as a batch keeps it:
// before the first step on a group of files, their records, on the disk
// (one barrier on the journal's filesystem, two for the first group, whose
// journal is new); they replace the records of the group before, whose files
// are all whole by then. The journal goes when the object does, or at End().
//
// A journal that cannot be written does not stop the batch: Record() says
// so, and ProblemToSay() gives, once, what to tell the user.
class JournalKeeper
{
public:
    // A benchmark measures the batch without it (enabled false): the
    // program itself always keeps one.
    explicit JournalKeeper(bool enabled = true);
    ~JournalKeeper();
    JournalKeeper(const JournalKeeper&) = delete;
    JournalKeeper& operator=(const JournalKeeper&) = delete;

    // Whether records are still written: not when switched off, nor once the
    // journal has failed.
    bool Keeping() const { return m_enabled && !m_failed; }

    // Records the files about to be changed. False when no journal is kept.
    bool Record(const std::vector<JournalRecord>& records);
    // The batch is over: every file is whole. Deletes the journal.
    void End() noexcept;

    // Once the journal has failed: the sentence to say, once.
    std::optional<std::string> ProblemToSay();

private:
    bool m_enabled;
    bool m_failed = false;
    bool m_said = false;
    std::string m_problem;
    std::unique_ptr<JournalFile> m_file;
};
