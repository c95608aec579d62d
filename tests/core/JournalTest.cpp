// The journal's format and what its records make of the states a file can
// be left in; and mending on real files through a journal left by a batch
// whose process is gone: the same file put right, durable, any other file
// (renamed, replaced, changed since) left alone and named.

#include "TestFiles.h"

#include "core/FileLock.h"
#include "core/Journal.h"
#include "core/JournalFile.h"
#include "core/JournalKeeper.h"
#include "core/Mend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

KeyBlock Block(std::string_view bytes)
{
    KeyBlock block{};
    bytes.copy(block.data(), block.size());
    return block;
}

JournalRecord LockRecord(std::string path, std::uint64_t length, std::string_view start)
{
    JournalRecord record;
    record.operation = JournalOperation::lock;
    record.path = std::move(path);
    record.identity = {0x1234, 0xABCDEF0123456789};
    record.lengthBefore = length;
    record.start = Block(start);
    record.startKnown = true;
    return record;
}

JournalRecord UnlockRecord(std::string path, std::uint64_t length)
{
    JournalRecord record = LockRecord(std::move(path), length, "");
    record.operation = JournalOperation::unlock;
    record.startKnown = false;
    return record;
}

TEST(JournalFormat, RecordsComeBackExactly)
{
    const std::vector<JournalRecord> records = {
        LockRecord("/home/u/clip.mp4", 123456789012,
                   "\x00\x00\x00\x18"
                   "ftyp"s),
        UnlockRecord("/media/\xff\xfe odd name\n", 16),
        LockRecord(std::string(4000, 'p'), 0, ""),
        LockRecord("C:\\Users\\u\\Videos\\film.mkv", 7, "1234567"),
    };
    EXPECT_EQ(DecodeJournal(EncodeJournal(records)), records);
    EXPECT_TRUE(DecodeJournal(EncodeJournal({})).empty());
    EXPECT_EQ(EncodeJournal({}).size(), kJournalHeaderSize);
}

TEST(JournalFormat, ATornRecordIsPassedOverAndNothingElseIsTakenForOne)
{
    const std::vector<JournalRecord> records = {LockRecord("/a", 100, "AAAAAAAA"),
                                                LockRecord("/b", 200, "BBBBBBBB"), UnlockRecord("/c", 300)};
    const std::string whole = EncodeJournal(records);
    const std::size_t second = whole.find("/b") - 34 - 8; // its length field

    std::string torn = whole;
    torn[second + 8 + 20] ^= 0x40; // a byte of the second payload
    EXPECT_EQ(DecodeJournal(torn), (std::vector<JournalRecord>{records[0], records[2]}));

    // Cut in the middle of the last record, as a write that stopped.
    EXPECT_EQ(DecodeJournal(whole.substr(0, whole.size() - 3)),
              (std::vector<JournalRecord>{records[0], records[1]}));
    // A length no record can have ends the reading.
    std::string garbled = whole;
    garbled[second + 3] = '\x7f';
    EXPECT_EQ(DecodeJournal(garbled), (std::vector<JournalRecord>{records[0]}));

    // Not a journal of this version.
    EXPECT_TRUE(DecodeJournal("TarnJrnl").empty());
    EXPECT_TRUE(DecodeJournal("XarnJrnl" + whole.substr(8)).empty());
    std::string later = whole;
    later[8] = 2;
    EXPECT_TRUE(DecodeJournal(later).empty());
}

TEST(JournalFormat, Crc32IsZlibs)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
}

// An unlock's record made from the held file: its saved header known.
JournalRecord HeldUnlock(std::string path, std::uint64_t length, std::string_view saved)
{
    JournalRecord record = UnlockRecord(std::move(path), length);
    record.start = Block(saved);
    record.startKnown = true;
    return record;
}

// A lock's record made before the file was held: its start unknown.
JournalRecord Unheld(JournalRecord record)
{
    record.start = {};
    record.startKnown = false;
    return record;
}

// A file's state (length, first and last 8 bytes) after an interrupted batch,
// and what its record makes of it.
struct JudgeCase {
    const char* what;
    JournalRecord record;
    std::uint64_t length;
    std::string head, tail;
    MendKind kind;
    std::uint64_t cutTo = 0;
};

const std::string F = "ORIGINAL"; // the file's first 8 bytes
const std::string K = "Key4Lock"; // the key block
const std::string Z(8, '\0');

const JudgeCase kJudgeCases[] = {
    // Locks of a file of 100 bytes.
    {"not started", LockRecord("/f", 100, F), 100, F, "tailtail", MendKind::whole},
    {"1 byte of the append", LockRecord("/f", 100, F), 101, F, "ailtailO", MendKind::lockUndone, 100},
    {"7 bytes of the append", LockRecord("/f", 100, F), 107, F, "lORIGINA", MendKind::lockUndone, 100},
    {"appended, no key yet", LockRecord("/f", 100, F), 108, F, F, MendKind::lockUndone, 100},
    {"ext4's zeros", LockRecord("/f", 100, F), 108, F, Z, MendKind::lockUndone, 100},
    {"3 zero bytes", LockRecord("/f", 100, F), 103, F, "tail\0\0\0"s.substr(0, 4) + "\0\0\0\0"s,
     MendKind::lockUndone, 100},
    {"locked", LockRecord("/f", 100, F), 108, K, F, MendKind::whole},
    {"key but zeros at the end", LockRecord("/f", 100, F), 108, K, Z, MendKind::leftAlone},
    {"appended bytes not its start", LockRecord("/f", 100, F), 108, F, "SOMEELSE", MendKind::leftAlone},
    {"grown by another program", LockRecord("/f", 100, F), 5000, F, "whatever", MendKind::leftAlone},
    {"shorter", LockRecord("/f", 100, F), 60, F, "whatever", MendKind::leftAlone},
    {"start written over by another program", LockRecord("/f", 100, F), 100, "SCRIBBLE", "tailtail",
     MendKind::leftAlone},
    {"locked twice since", LockRecord("/f", 100, F), 116, K, K, MendKind::leftAlone},
    // The same, from a record that knows no start: the file's own tells.
    {"not started, unheld", Unheld(LockRecord("/f", 100, F)), 100, F, "tailtail", MendKind::whole},
    {"7 bytes, unheld", Unheld(LockRecord("/f", 100, F)), 107, F, "lORIGINA", MendKind::lockUndone, 100},
    {"appended, unheld", Unheld(LockRecord("/f", 100, F)), 108, F, F, MendKind::lockUndone, 100},
    {"ext4's zeros, unheld", Unheld(LockRecord("/f", 100, F)), 108, F, Z, MendKind::lockUndone, 100},
    {"locked, unheld", Unheld(LockRecord("/f", 100, F)), 108, K, F, MendKind::whole},
    {"appended other bytes, unheld", Unheld(LockRecord("/f", 100, F)), 103, F, "xxxxxabc",
     MendKind::leftAlone},
    {"grown, unheld", Unheld(LockRecord("/f", 100, F)), 200, F, F, MendKind::leftAlone},
    // The empty file and the files the layout leaves out.
    {"empty, not started", LockRecord("/e", 0, ""), 0, "", "", MendKind::whole},
    {"empty, locked", LockRecord("/e", 0, ""), 8, K, K, MendKind::whole},
    {"empty, part of the key", LockRecord("/e", 0, ""), 3, "Key", "Key", MendKind::lockUndone, 0},
    {"empty, 8 zero bytes", LockRecord("/e", 0, ""), 8, Z, Z, MendKind::lockUndone, 0},
    {"5 bytes, refused", LockRecord("/s", 5, "12345"), 5, "12345", "12345", MendKind::whole},
    // Unlocks of a locked file of 108 bytes (the key, then its saved start).
    {"unlock not started", UnlockRecord("/u", 108), 108, K, F, MendKind::whole},
    {"start back, copy not cut", UnlockRecord("/u", 108), 108, F, F, MendKind::unlockCompleted, 100},
    {"unlocked", UnlockRecord("/u", 108), 100, F, "tailtail", MendKind::whole},
    {"unlock: grown since", UnlockRecord("/u", 108), 120, K, F, MendKind::leftAlone},
    {"unlock: zeros at the end, no saved header known", UnlockRecord("/u", 108), 108, F, Z,
     MendKind::leftAlone},
    // The same, from the held file: its saved header known.
    {"held unlock not started", HeldUnlock("/u", 108, F), 108, K, F, MendKind::whole},
    {"held, start back", HeldUnlock("/u", 108, F), 108, F, F, MendKind::unlockCompleted, 100},
    {"held, start back, xfs's zeros", HeldUnlock("/u", 108, F), 108, F, Z, MendKind::unlockCompleted, 100},
    // The saved header across two blocks, the cut's zeros on the disk in the
    // first, the length not yet: zeros, then the rest of the header.
    {"held, start back, zeros up to a block's end", HeldUnlock("/u", 108, F), 108, F, "\0\0\0\0INAL"s,
     MendKind::unlockCompleted, 100},
    {"held, start back, one zero", HeldUnlock("/u", 108, F), 108, F, "\0RIGINAL"s, MendKind::unlockCompleted,
     100},
    {"held, start back, zeros then other bytes", HeldUnlock("/u", 108, F), 108, F, "\0\0\0\0INAX"s,
     MendKind::leftAlone},
    {"held, start back, zeros after its bytes", HeldUnlock("/u", 108, F), 108, F, "ORIG\0\0\0\0"s,
     MendKind::leftAlone},
    {"held, locked, its own start zeros", HeldUnlock("/u", 108, Z), 108, K, Z, MendKind::whole},
    {"held, unlocked", HeldUnlock("/u", 108, F), 100, F, "tailtail", MendKind::whole},
    {"held, start written over", HeldUnlock("/u", 108, F), 108, "SCRIBBLE", F, MendKind::whole},
    {"held, end written over", HeldUnlock("/u", 108, F), 108, F, "SCRIBBLE", MendKind::leftAlone},
    {"locked empty file", UnlockRecord("/u", 8), 8, K, K, MendKind::whole},
    {"locked empty file, unlocked", UnlockRecord("/u", 8), 0, "", "", MendKind::whole},
};

TEST(JournalJudge, EachStateAsItsRecordExplainsIt)
{
    for (const JudgeCase& c : kJudgeCases) {
        SCOPED_TRACE(c.what);
        const Verdict verdict = JudgeRecord(c.record, c.length, Block(c.head), Block(c.tail));
        EXPECT_EQ(verdict.kind, c.kind);
        if (c.kind == MendKind::lockUndone || c.kind == MendKind::unlockCompleted) {
            EXPECT_EQ(verdict.cutTo, c.cutTo);
        }
    }
}

// Real files and a journal whose process is gone: written, then let go.
class MendFixture : public ::testing::Test
{
protected:
    // The record of path as a batch about to change it would write it.
    JournalRecord Describe(JournalOperation operation, const std::string& path)
    {
        const std::optional<JournalRecord> record = DescribeForJournal(operation, path);
        EXPECT_TRUE(record.has_value()) << path;
        return record.value_or(JournalRecord{});
    }
    // Leaves records as a batch killed in their middle would.
    void LeaveJournal(const std::vector<JournalRecord>& records)
    {
        std::unique_ptr<JournalFile> journal = JournalFile::Create(JournalFolder().value());
        journal->Replace(EncodeJournal(records));
        journal->Release();
    }
    std::size_t Journals() const
    {
        std::size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(JournalFolder().value(), error)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    TempDir m_dir;
};

TEST_F(MendFixture, InterruptedFilesAreMadeWholeAndTheJournalGoes)
{
    const std::string plain = Pattern(100, 'v');
    const std::string key = "Key4Lock";
    const std::string a = m_dir / "append-partial";
    const std::string b = m_dir / "append-whole";
    const std::string c = m_dir / "locked";
    const std::string d = m_dir / "unlock-half";
    const std::string e = m_dir / "untouched";
    for (const std::string& path : {a, b, c, e})
        WriteFile(path, plain);
    WriteFile(d, Locked(plain, key));
    const std::vector<JournalRecord> records = {Describe(JournalOperation::lock, a),
                                                Describe(JournalOperation::lock, b),
                                                Describe(JournalOperation::lock, c),
                                                Describe(JournalOperation::unlock, d),
                                                Describe(JournalOperation::lock, e)};
    // The states a kill leaves.
    WriteFile(a, plain + plain.substr(0, 5));
    WriteFile(b, plain + plain.substr(0, 8));
    EncryptFile(c, key);
    WriteFile(d, plain + plain.substr(0, 8));
    LeaveJournal(records);

    const std::vector<MendOutcome> dry = MendInterruptedBatches(true);
    ASSERT_EQ(dry.size(), 5u);
    EXPECT_EQ(ReadFile(a), plain + plain.substr(0, 5)) << "a dry run changes nothing";
    EXPECT_EQ(Journals(), 1u);
    EXPECT_EQ(MendText(dry[0], true), "an interrupted lock would be undone");

    const std::vector<MendOutcome> outcomes = MendInterruptedBatches(false);
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes[0].kind, MendKind::lockUndone);
    EXPECT_EQ(outcomes[1].kind, MendKind::lockUndone);
    EXPECT_EQ(outcomes[2].kind, MendKind::whole);
    EXPECT_EQ(outcomes[3].kind, MendKind::unlockCompleted);
    EXPECT_EQ(outcomes[4].kind, MendKind::whole);
    EXPECT_EQ(MendText(outcomes[0], false), "an interrupted lock was undone");
    EXPECT_EQ(MendText(outcomes[3], false), "an interrupted unlock was completed");
    EXPECT_EQ(outcomes[0].path, a);
    EXPECT_EQ(ReadFile(a), plain);
    EXPECT_EQ(ReadFile(b), plain);
    EXPECT_EQ(ReadFile(c), Locked(plain, key));
    EXPECT_EQ(ReadFile(d), plain);
    EXPECT_EQ(ReadFile(e), plain);
    EXPECT_EQ(Journals(), 0u);
    EXPECT_TRUE(MendInterruptedBatches(false).empty());
}

// The hold is what tells a running batch's journal from an abandoned one: on
// Linux an flock (of its own open, so this very process cannot take it
// either), on Windows a handle that shares neither writing nor deleting.
TEST_F(MendFixture, AJournalStillHeldIsNeitherTakenNorMended)
{
    const std::string plain = Pattern(64, 'h');
    const std::string path = m_dir / "in-flight";
    WriteFile(path, plain);
    const JournalRecord record = Describe(JournalOperation::lock, path);
    WriteFile(path, plain + plain.substr(0, 8)); // as a batch between its two steps
    std::unique_ptr<JournalFile> running = JournalFile::Create(JournalFolder().value());
    running->Replace(EncodeJournal({record}));

    EXPECT_TRUE(JournalFile::TakeAbandoned(JournalFolder().value()).empty());
    EXPECT_TRUE(MendInterruptedBatches(false).empty());
    EXPECT_EQ(ReadFile(path), plain + plain.substr(0, 8));
    EXPECT_EQ(Journals(), 1u);

    running->Release(); // its process gone
    const std::vector<MendOutcome> outcomes = MendInterruptedBatches(false);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, MendKind::lockUndone);
    EXPECT_EQ(ReadFile(path), plain);
}

TEST_F(MendFixture, AFileRenamedReplacedOrChangedSinceIsLeftAloneAndNamed)
{
    const std::string plain = Pattern(64, 'r');
    const std::string renamed = m_dir / "renamed";
    const std::string replaced = m_dir / "replaced";
    const std::string changed = m_dir / "changed";
    const std::string deleted = m_dir / "deleted";
    for (const std::string& path : {renamed, replaced, changed, deleted})
        WriteFile(path, plain);
    const std::vector<JournalRecord> records = {Describe(JournalOperation::lock, renamed),
                                                Describe(JournalOperation::lock, replaced),
                                                Describe(JournalOperation::lock, changed),
                                                Describe(JournalOperation::lock, deleted)};
    // Each interrupted after its append, then changed by someone else.
    const std::string interrupted = plain + plain.substr(0, 8);
    for (const std::string& path : {renamed, replaced, changed, deleted})
        WriteFile(path, interrupted);
    std::filesystem::rename(renamed, m_dir / "elsewhere");
    WriteFile(renamed, interrupted); // a new file under the old name
    std::filesystem::rename(replaced, m_dir / "old");
    std::filesystem::copy_file(m_dir / "old", replaced);
    WriteFile(changed, interrupted + "appended by a tag editor");
    std::filesystem::remove(deleted);
    LeaveJournal(records);

    const std::vector<MendOutcome> outcomes = MendInterruptedBatches(false);
    ASSERT_EQ(outcomes.size(), 4u);
    for (const MendOutcome& outcome : outcomes)
        EXPECT_EQ(outcome.kind, MendKind::leftAlone) << outcome.path;
    EXPECT_EQ(MendText(outcomes[0], false),
              "left alone after an interrupted batch: another file has taken its place since");
    EXPECT_EQ(MendText(outcomes[3], false), "left alone after an interrupted batch: it is no longer there");
    EXPECT_EQ(ReadFile(renamed), interrupted);
    EXPECT_EQ(ReadFile(m_dir / "elsewhere"), interrupted);
    EXPECT_EQ(ReadFile(replaced), interrupted);
    EXPECT_EQ(ReadFile(changed), interrupted + "appended by a tag editor");
    EXPECT_EQ(MendText(outcomes[2], false),
              "left alone after an interrupted batch: it has been changed in a "
              "way an interrupted lock does not explain");
    EXPECT_EQ(Journals(), 0u);
}

TEST_F(MendFixture, ByEvidenceAloneOnlyWhatTheEndsShow)
{
    const std::string plain = Pattern(64, 'q');
    const std::string repeated = m_dir / "repeated";
    const std::string zeros = m_dir / "zeros";
    const std::string normal = m_dir / "normal";
    const std::string locked = m_dir / "locked";
    WriteFile(repeated, plain + plain.substr(0, 8));
    WriteFile(zeros, plain + std::string(8, '\0'));
    WriteFile(normal, plain);
    WriteFile(locked, Locked(plain, "Key4Lock"));

    MendOutcome outcome = MendByEvidence(repeated, true);
    EXPECT_EQ(outcome.kind, MendKind::evidenceCut);
    EXPECT_EQ(FileSize(repeated), 72u);
    outcome = MendByEvidence(repeated, false);
    EXPECT_EQ(outcome.kind, MendKind::evidenceCut);
    EXPECT_EQ(ReadFile(repeated), plain);

    outcome = MendByEvidence(zeros, false);
    EXPECT_EQ(outcome.kind, MendKind::leftAlone);
    EXPECT_NE(MendText(outcome, false).find("8 zero bytes"), std::string::npos);
    EXPECT_EQ(FileSize(zeros), 72u);
    EXPECT_EQ(MendByEvidence(normal, false).kind, MendKind::whole);
    EXPECT_EQ(MendByEvidence(locked, false).kind, MendKind::whole);
    EXPECT_EQ(ReadFile(locked), Locked(plain, "Key4Lock"));
    EXPECT_EQ(MendByEvidence(m_dir / "none", false).kind, MendKind::leftAlone);
}

// The batch's journal keeper: a lock's chunk on a disk brings the records of
// the files after it (so that later chunks need no write of their own); a
// chunk kept in memory only (tmpfs) is recorded alone, written without a
// wait, and never taken to cover a later chunk on a disk.
class KeeperFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            const std::string number = std::to_string(i);
            m_paths.push_back(m_dir / std::string("f").append(number));
            WriteFile(m_paths.back(), std::string("plain content ").append(number));
        }
        m_names.assign(m_paths.begin(), m_paths.end());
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
    // The paths of this test's files that the journals in the test program's
    // state folder (its own, tests/support) tell of.
    std::vector<std::string> Journaled() const
    {
        std::vector<std::string> paths;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(JournalFolder().value(), error))
            for (const JournalRecord& record : DecodeJournal(ReadFile(entry.path().string())))
                if (std::find(m_paths.begin(), m_paths.end(), record.path) != m_paths.end())
                    paths.push_back(record.path);
        return paths;
    }

    TempDir m_dir;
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
