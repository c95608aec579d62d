#include "core/Mend.h"

#include "core/FailureText.h"
#include "core/FileException.h"
#include "core/JournalFile.h"

#include "core/File.h"

#include <algorithm>
#include <exception>

namespace {

constexpr std::uint64_t kBlock = kKeyLength;

bool AllZero(const char* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// Whether the last k bytes of the file (the end of tail) are the first k of
// start, or zero bytes: what an append of start that stopped after k bytes,
// or whose data a power cut lost, leaves.
bool AppendedPart(const KeyBlock& tail, const KeyBlock& start, std::size_t k)
{
    const char* appended = tail.data() + (kBlock - k);
    return std::equal(appended, appended + k, start.data()) || AllZero(appended, k);
}

// Whether tail is what an unlock's cut that a power cut stopped half way
// can leave of the saved header at the file's end: the header itself (the cut
// not yet on the disk), zero bytes (the filesystem zeroed the rest of the
// last block and wrote it out before the new length was committed), or both,
// where the header straddles two blocks: zeros up to the block's end, the
// header's own bytes after it.
bool CutShortTail(const KeyBlock& tail, const KeyBlock& saved)
{
    std::size_t zeros = 0;
    while (zeros < kBlock && tail[zeros] == 0)
        ++zeros;
    return std::equal(tail.begin() + static_cast<std::ptrdiff_t>(zeros), tail.end(),
                      saved.begin() + static_cast<std::ptrdiff_t>(zeros));
}

Verdict JudgeLock(const JournalRecord& record, std::uint64_t length, const KeyBlock& head,
                  const KeyBlock& tail)
{
    const std::uint64_t before = record.lengthBefore;
    if (before == 0) {
        // An empty file's lock writes the key block alone: cut back anything
        // short of it, and 8 zero bytes (no key block is ever zero).
        if (length == 0)
            return {};
        if (length < kBlock || (length == kBlock && AllZero(head.data(), kBlock)))
            return {MendKind::lockUndone, 0};
        return length == kBlock ? Verdict{} : Verdict{MendKind::leftAlone, 0};
    }
    if (before < kBlock)
        return length == before ? Verdict{} : Verdict{MendKind::leftAlone, 0};
    // Where the record does not know the start, the file's own stands for
    // it: until the key is written (after its copy is on the disk) the
    // start is unchanged.
    const KeyBlock& start = record.startKnown ? record.start : head;
    const bool startKept = head == start;
    if (length == before)
        return startKept ? Verdict{} : Verdict{MendKind::leftAlone, 0};
    if (length > before && length <= before + kBlock) {
        const auto gained = static_cast<std::size_t>(length - before);
        if (startKept && AppendedPart(tail, start, gained))
            return {MendKind::lockUndone, before};
        // Locked: the key at the start, the saved start at the end.
        if (gained == kBlock && (record.startKnown ? tail == record.start : !AllZero(tail.data(), kBlock)))
            return {};
    }
    return {MendKind::leftAlone, 0};
}

Verdict JudgeUnlock(const JournalRecord& record, std::uint64_t length, const KeyBlock& head,
                    const KeyBlock& tail)
{
    const std::uint64_t before = record.lengthBefore;
    // A locked empty file: its first step writes the key block over itself,
    // so the file is locked, or already empty.
    if (before <= kBlock)
        return length == before || (before == kBlock && length == 0) ? Verdict{}
                                                                     : Verdict{MendKind::leftAlone, 0};
    if (length == before - kBlock)
        return {};
    if (length != before)
        return {MendKind::leftAlone, 0};
    if (record.startKnown) {
        // The saved header is known: written back over the key, its copy at
        // the end goes, also where a cut short by a power cut left zero bytes
        // in all or the first part of it (xfs, ext4).
        const KeyBlock& saved = record.start;
        if (head == saved)
            return CutShortTail(tail, saved) ? Verdict{MendKind::unlockCompleted, before - kBlock}
                                             : Verdict{MendKind::leftAlone, 0};
        return tail == saved ? Verdict{} : Verdict{MendKind::leftAlone, 0}; // still locked as before
    }
    // The saved start written back over the key: its copy at the end goes.
    if (head == tail)
        return {MendKind::unlockCompleted, before - kBlock};
    // Zero bytes at the end: a locked file whose own start is zero bytes, or
    // an unlock cut short on xfs; without the saved header, no telling.
    if (AllZero(tail.data(), kBlock))
        return {MendKind::leftAlone, 0};
    return {}; // still locked as before
}

std::string ReasonOf(const std::exception_ptr& failure)
{
    return DescribeFailureAfterName(failure).text;
}

// The first and last min(8, length) bytes of the open file.
void ReadEnds(CFile& file, std::uint64_t length, KeyBlock& head, KeyBlock& tail)
{
    head = {};
    tail = {};
    const auto count = static_cast<std::size_t>(std::min(length, kBlock));
    file.Seek(0, CFile::begin);
    file.Read(head.data(), count);
    file.Seek(static_cast<std::int64_t>(length - count), CFile::begin);
    const std::size_t got = file.Read(tail.data() + (kBlock - count), count);
    (void)got;
    if (count < kBlock) {
        // Kept at the front, as the head: the bytes the file has, then zeros.
        KeyBlock front{};
        std::copy(tail.data() + (kBlock - count), tail.data() + kBlock, front.data());
        tail = front;
    }
}

// Opens path under the core's hold; on failure, the outcome says why.
bool OpenFor(CFile& file, const std::string& path, std::uint64_t& length, MendOutcome& outcome)
{
    try {
        length = file.Open(path);
        return true;
    } catch (const CFileException& error) {
        if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath) {
            outcome.kind = MendKind::leftAlone;
            outcome.reason = "it is no longer there";
        } else {
            outcome.kind = error.m_cause == CFileException::sharingViolation
                    || error.m_cause == CFileException::lockViolation
                ? MendKind::later
                : MendKind::leftAlone;
            outcome.reason = ReasonOf(std::current_exception());
        }
    } catch (...) {
        outcome.kind = MendKind::later;
        outcome.reason = ReasonOf(std::current_exception());
    }
    return false;
}

void Cut(CFile& file, std::uint64_t length)
{
    file.SetLength(length);
    // On the disk before it is said.
    file.Flush();
    file.Close();
}

} // namespace

Verdict JudgeRecord(const JournalRecord& record, std::uint64_t length, const KeyBlock& head,
                    const KeyBlock& tail)
{
    return record.operation == JournalOperation::lock ? JudgeLock(record, length, head, tail)
                                                      : JudgeUnlock(record, length, head, tail);
}

MendOutcome MendRecord(const JournalRecord& record, bool dryRun)
{
    MendOutcome outcome;
    outcome.path = record.path;
    outcome.identity = record.identity;
    outcome.fromJournal = true;
    CFile file;
    std::uint64_t length = 0;
    if (!OpenFor(file, record.path, length, outcome))
        return outcome;
    if (file.Identity() != record.identity) {
        outcome.kind = MendKind::leftAlone;
        outcome.reason = "another file has taken its place since";
        return outcome;
    }
    try {
        KeyBlock head{};
        KeyBlock tail{};
        ReadEnds(file, length, head, tail);
        const Verdict verdict = JudgeRecord(record, length, head, tail);
        outcome.kind = verdict.kind;
        if (verdict.kind == MendKind::leftAlone) {
            outcome.reason = "it has been changed in a way an interrupted "
                + std::string(record.operation == JournalOperation::lock ? "lock" : "unlock")
                + " does not explain";
        } else if (!dryRun
                   && (verdict.kind == MendKind::lockUndone || verdict.kind == MendKind::unlockCompleted)) {
            Cut(file, verdict.cutTo);
        }
    } catch (...) {
        outcome.kind = MendKind::later;
        outcome.reason = ReasonOf(std::current_exception());
    }
    return outcome;
}

MendOutcome MendByEvidence(const std::string& path, bool dryRun)
{
    MendOutcome outcome;
    outcome.path = path;
    CFile file;
    std::uint64_t length = 0;
    if (!OpenFor(file, path, length, outcome)) {
        if (outcome.kind == MendKind::later)
            outcome.kind = MendKind::leftAlone;
        return outcome;
    }
    outcome.identity = file.Identity();
    try {
        if (length < 2 * kBlock)
            return outcome;
        KeyBlock head{};
        KeyBlock tail{};
        ReadEnds(file, length, head, tail);
        if (AllZero(tail.data(), kBlock)) {
            if (!AllZero(head.data(), kBlock)) {
                outcome.kind = MendKind::leftAlone;
                outcome.reason = "it ends in 8 zero bytes, as a lock interrupted by a power cut on ext4 can "
                                 "leave it, and as many files end: cut them by hand only if it was being "
                                 "locked";
            }
            return outcome;
        }
        if (head == tail) {
            outcome.kind = MendKind::evidenceCut;
            if (!dryRun)
                Cut(file, length - kBlock);
        }
    } catch (...) {
        outcome.kind = MendKind::leftAlone;
        outcome.reason = ReasonOf(std::current_exception());
    }
    return outcome;
}

std::vector<MendOutcome> MendInterruptedBatches(bool dryRun)
{
    std::vector<MendOutcome> outcomes;
    const std::optional<std::string> folder = JournalFolder();
    if (!folder)
        return outcomes;
    for (const std::unique_ptr<JournalFile>& journal : JournalFile::TakeAbandoned(*folder)) {
        std::vector<JournalRecord> kept;
        for (const JournalRecord& record : DecodeJournal(journal->Read())) {
            outcomes.push_back(MendRecord(record, dryRun));
            if (outcomes.back().kind == MendKind::later)
                kept.push_back(record);
        }
        if (dryRun) {
            journal->Release();
            continue;
        }
        if (kept.empty()) {
            journal->Remove();
            continue;
        }
        try {
            journal->Replace(EncodeJournal(kept));
        } catch (...) {
            // Left as it was: every record is looked at again next time.
        }
        journal->Release();
    }
    return outcomes;
}

std::string MendText(const MendOutcome& outcome, bool dryRun)
{
    switch (outcome.kind) {
    case MendKind::whole:
        return std::string();
    case MendKind::lockUndone:
        return dryRun ? "an interrupted lock would be undone" : "an interrupted lock was undone";
    case MendKind::unlockCompleted:
        return dryRun ? "an interrupted unlock would be completed" : "an interrupted unlock was completed";
    case MendKind::evidenceCut:
        return std::string(dryRun ? "its last 8 bytes would be cut" : "its last 8 bytes were cut")
            + ": they repeat its first 8, as an interrupted lock or unlock leaves them (no journal told of "
              "it: judged by its two ends alone)";
    case MendKind::leftAlone:
        return (outcome.fromJournal ? "left alone after an interrupted batch: " : "left alone: ")
            + outcome.reason;
    case MendKind::later:
        return "not looked at after an interrupted batch: " + outcome.reason
            + "; it is looked at again at the next start";
    }
    return std::string();
}
