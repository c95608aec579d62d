#pragma once

#include "core/Journal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Putting right what a kill, a crash or a power cut left half done: from a
// journal's record (core/Journal.h), or, for a file no journal tells of, by
// the evidence of its two ends alone.

enum class MendKind {
    whole,           // plain or locked, as the record allows: nothing to do
    lockUndone,      // an interrupted lock: back to the plain file
    unlockCompleted, // an interrupted unlock: on to the plain file
    evidenceCut,     // no record: its last 8 bytes repeated its first 8, and were cut
    leftAlone,       // a state nothing explains, or not the same file: untouched
    later,           // cannot be looked at now (in use, unreadable): its record is kept
};

struct MendOutcome {
    std::string path;
    MendKind kind = MendKind::whole;
    // For leftAlone and later: why, as the end of a sentence about the file.
    std::string reason;
    FileId identity;
    bool fromJournal = false; // judged by a journal's record, not by its ends alone
};

// What a record's file needs, from the state of its length and two ends.
struct Verdict {
    MendKind kind = MendKind::whole;
    std::uint64_t cutTo = 0; // for lockUndone and unlockCompleted
};
// head: the file's first min(8, length) bytes, tail: its last min(8,
// length), each followed by zero bytes up to 8.
Verdict JudgeRecord(const JournalRecord& record, std::uint64_t length, const KeyBlock& head,
                    const KeyBlock& tail);

// Opens the record's file under the core's exclusive hold, checks that it is
// still the same file, judges it and (unless dryRun) brings it to a whole
// state, on the disk before this returns.
MendOutcome MendRecord(const JournalRecord& record, bool dryRun);

// For a file no journal tells of: cuts its last 8 bytes when they repeat its
// first 8 (and are not all zero bytes), as an interrupted lock or unlock
// leaves them; says, without touching it, when its end could be one and
// could as well be its own (8 zero bytes).
MendOutcome MendByEvidence(const std::string& path, bool dryRun);

// The journals whose batch is gone, in the user's state folder: each
// record's file put right (or, dryRun, judged), then the journal deleted;
// the records of files that could not be looked at now are kept for the
// next start. Returns every record's outcome, the whole ones too.
std::vector<MendOutcome> MendInterruptedBatches(bool dryRun);

// What to say of an outcome, after the file's name ("an interrupted lock was
// undone"); empty for a whole file.
std::string MendText(const MendOutcome& outcome, bool dryRun);
