// The batch engine on real files: what each file becomes and what is
// reported, in the files' order, with nothing held while the caller hears of
// it; several filesystems and names of one file in one batch; the desktop's
// rule (the first failure stops the batch, later files put back); a barrier
// that fails; the journal's hook; too few descriptors.

#include "ChildProcess.h"
#include "TestFiles.h"

#include "SysCalls.h"
#include "core/Batch.h"
#include "core/BatchSeam.h"
#include "core/FileException.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kKey = "Tr4in 9!";
const std::string kPlain = "ORIGINAL-the-middle-part-";

std::string Twice(const std::string& plain)
{
    return Locked(Locked(plain, kKey), kKey);
}

// Records the reports and checks, at each one, that the batch holds none
// of its files.
class Recorder : public BatchObserver
{
public:
    explicit Recorder(std::vector<std::string> paths)
        : m_paths(std::move(paths))
    {
    }

    void Report(std::size_t index, const BatchResult& result) override
    {
        reports.push_back({index, result.outcome});
        failures.push_back(result.failure);
        if (checkHeld)
            for (const std::string& path : m_paths)
                if (::access(path.c_str(), F_OK) == 0 && !TryToHoldExclusively(path).empty())
                    ADD_FAILURE() << path << " held while file " << index << " was reported";
    }

    bool StopRequested() override { return stopAfter != 0 && reports.size() >= stopAfter; }

    std::vector<std::pair<std::size_t, BatchOutcome>> reports;
    std::vector<std::exception_ptr> failures;
    std::size_t stopAfter = 0;
    bool checkHeld = true;

private:
    std::vector<std::string> m_paths;
};

// Options of a batch; the key is the tests' own.
BatchOptions With(BatchOperation operation, bool stopAtFirstFailure = false, bool passOverVanished = false,
                  BatchJournal* journal = nullptr)
{
    BatchOptions options;
    options.operation = operation;
    options.stopAtFirstFailure = stopAtFirstFailure;
    options.passOverVanished = passOverVanished;
    options.journal = journal;
    return options;
}

BatchEnd RunBatch(const std::vector<std::string>& paths, BatchOptions options, BatchObserver& observer,
                  const SysCalls& sys = SystemCalls(), unsigned workers = kWorkersBySystem)
{
    options.key = kKey;
    const std::vector<std::string_view> views(paths.begin(), paths.end());
    return RunFileBatch(views, options, observer, sys, workers);
}

CFileException::Cause CauseOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CFileException& error) {
        return error.m_cause;
    } catch (...) {
        return CFileException::none;
    }
}

struct WorkerCase {
    const char* name;
    unsigned workers;
};
const WorkerCase kWorkerCases[] = {{"CallerAlone", 0}, {"BySystem", kWorkersBySystem}};

class BatchWorkers : public testing::TestWithParam<WorkerCase>
{};

INSTANTIATE_TEST_SUITE_P(Workers, BatchWorkers, testing::ValuesIn(kWorkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files of every kind in one batch, on two filesystems, with a file named
// twice (by its name and by a hard link): each is reported in its order, and
// each name of one file gets its own layer, one after the other.
TEST_P(BatchWorkers, EveryFileBecomesWhatItShouldInTheFilesOrder)
{
    TempDir dir;
    std::string shm = std::string("/dev/shm/quorvel-batch-test-").append(std::to_string(::getpid()));
    std::filesystem::create_directory(shm);
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{shm};
    std::vector<std::string> paths;
    std::map<std::string, std::string> plain;
    for (int i = 0; i < 150; ++i) {
        const std::string path = i % 3 == 2 ? shm + std::string("/m").append(std::to_string(i))
                                            : dir / (std::string("f").append(std::to_string(i)));
        plain[path] = Pattern(16 + static_cast<std::size_t>(i), static_cast<char>('a' + i % 20));
        WriteFile(path, plain[path]);
        paths.push_back(path);
    }
    WriteFile(dir / "empty", "");
    WriteFile(dir / "short", "abc");
    ASSERT_EQ(::link((dir / "f0").c_str(), (dir / "link-to-f0").c_str()), 0);
    paths.insert(paths.begin() + 10, dir / "empty");
    paths.insert(paths.begin() + 20, dir / "short");
    paths.insert(paths.begin() + 30, dir / "missing");
    paths.insert(paths.begin() + 40, dir / "f0");         // f0 again
    paths.insert(paths.begin() + 41, dir / "link-to-f0"); // and a third time
    paths.push_back(dir / "f1");

    Recorder lock(paths);
    const BatchEnd lockEnd =
        RunBatch(paths, With(BatchOperation::encrypt), lock, SystemCalls(), GetParam().workers);
    EXPECT_EQ(lockEnd.reached, paths.size());
    ASSERT_EQ(lock.reports.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(lock.reports[i].first, i);
        const std::string& path = paths[i];
        const BatchOutcome expected = path.ends_with("/short") || path.ends_with("/missing")
            ? BatchOutcome::failed
            : BatchOutcome::done;
        EXPECT_EQ(lock.reports[i].second, expected) << path;
    }
    EXPECT_EQ(CauseOf(lock.failures[20]), CFileException::endOfFile);
    EXPECT_EQ(CauseOf(lock.failures[30]), CFileException::fileNotFound);
    EXPECT_EQ(ReadFile(dir / "empty"), kKey);
    EXPECT_EQ(ReadFile(dir / "short"), "abc");
    EXPECT_EQ(ReadFile(dir / "f0"), Locked(Twice(plain[dir / "f0"]), kKey)) << "three names, three layers";
    EXPECT_EQ(ReadFile(dir / "f1"), Twice(plain[dir / "f1"]));
    EXPECT_EQ(ReadFile(paths[5]), Locked(plain[paths[5]], kKey));
    EXPECT_EQ(ReadFile(shm + "/m2"), Locked(plain[shm + "/m2"], kKey));

    // Unlocked with a wrong key for one file: that one is refused, alone.
    const std::string other = dir / "other";
    WriteFile(other, Locked(kPlain, "another"));
    paths.insert(paths.begin() + 7, other);
    Recorder unlock(paths);
    RunBatch(paths, With(BatchOperation::decrypt), unlock, SystemCalls(), GetParam().workers);
    ASSERT_EQ(unlock.reports.size(), paths.size());
    EXPECT_EQ(unlock.reports[7].second, BatchOutcome::invalidKey);
    EXPECT_EQ(ReadFile(other), Locked(kPlain, "another"));
    // f1 (twice locked, named twice): plain again; f0 (three layers, named
    // three times): plain again.
    EXPECT_EQ(ReadFile(dir / "f1"), plain[dir / "f1"]);
    EXPECT_EQ(ReadFile(dir / "f0"), plain[dir / "f0"]);
    EXPECT_EQ(ReadFile(dir / "empty"), "");
    for (int i = 2; i < 150; i += 3)
        EXPECT_EQ(ReadFile(shm + std::string("/m").append(std::to_string(i))),
                  plain[shm + std::string("/m").append(std::to_string(i))]);
}

// The desktop's kinds of outcome: a file that vanished before its turn is
// passed over, and one already locked with this key is left alone.
TEST(Batch, PassesOverVanishedFilesAndLeavesLockedOnesAlone)
{
    TempDir dir;
    WriteFile(dir / "a", kPlain);
    WriteFile(dir / "b", Locked(kPlain, kKey));
    WriteFile(dir / "c", kPlain);
    const std::vector<std::string> paths = {dir / "a", dir / "gone", dir / "b", dir / "c"};
    Recorder recorder(paths);
    RunBatch(paths, With(BatchOperation::encryptUnlessLocked, false, true), recorder);
    const std::vector<std::pair<std::size_t, BatchOutcome>> expected = {{0, BatchOutcome::done},
                                                                        {1, BatchOutcome::vanished},
                                                                        {2, BatchOutcome::alreadyLocked},
                                                                        {3, BatchOutcome::done}};
    EXPECT_EQ(recorder.reports, expected);
    EXPECT_EQ(ReadFile(dir / "b"), Locked(kPlain, kKey));
    EXPECT_EQ(ReadFile(dir / "c"), Locked(kPlain, kKey));
}

// Files f0, f1, ... in dir, each holding content.
std::vector<std::string> MakeFiles(const TempDir& dir, int count, const std::string& content)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir / (std::string("f").append(std::to_string(i))));
        WriteFile(paths.back(), content);
    }
    return paths;
}

// Asked between chunks: the batch stops there, every file before reported,
// every file after untouched.
TEST(Batch, StopsBeforeTheNextChunkWhenAsked)
{
    TempDir dir;
    const std::vector<std::string> paths = MakeFiles(dir, 400, kPlain);
    Recorder recorder(paths);
    recorder.checkHeld = false;
    recorder.stopAfter = 1;
    const BatchEnd end = RunBatch(paths, With(BatchOperation::encrypt), recorder);
    EXPECT_TRUE(end.stoppedOnRequest);
    ASSERT_GT(end.reached, 0u);
    ASSERT_LT(end.reached, paths.size());
    EXPECT_EQ(recorder.reports.size(), end.reached);
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(ReadFile(paths[i]), i < end.reached ? Locked(kPlain, kKey) : kPlain) << i;
}

// Names deep inside a chunk, looked at together with the files around
// them: a second name of a file already in the chunk (a hard link, or the
// same name again) ends the chunk just before it, and a name that leads
// nowhere is reported in its place; every file gets each of its layers.
TEST_P(BatchWorkers, ASecondNameWellInsideAChunkStartsTheNextOne)
{
    TempDir dir;
    std::vector<std::string> paths = MakeFiles(dir, 300, kPlain);
    ASSERT_EQ(::link((dir / "f3").c_str(), (dir / "link-to-f3").c_str()), 0);
    paths.insert(paths.begin() + 20, dir / "link-to-f3"); // f3 again, in the first chunk's second wave
    paths.insert(paths.begin() + 200, dir / "missing");
    paths.insert(paths.begin() + 250, dir / "f130"); // f130 again, at 131 before
    struct Chunks : Recorder {
        using Recorder::Recorder;
        void ChunkStarting(std::size_t first, std::size_t) override { firsts.push_back(first); }
        std::vector<std::size_t> firsts;
    } recorder(paths);
    recorder.checkHeld = false;
    RunBatch(paths, With(BatchOperation::encrypt), recorder, SystemCalls(), GetParam().workers);
    ASSERT_EQ(recorder.reports.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(recorder.reports[i].first, i);
        EXPECT_EQ(recorder.reports[i].second, i == 200 ? BatchOutcome::failed : BatchOutcome::done) << i;
    }
    // Some chunk starts after each file and at its second name at the latest.
    const auto startsIn = [&](std::size_t after, std::size_t atLatest) {
        return std::any_of(recorder.firsts.begin(), recorder.firsts.end(),
                           [&](std::size_t first) { return first > after && first <= atLatest; });
    };
    EXPECT_TRUE(startsIn(3, 20)) << "f3 and its link in one chunk";
    EXPECT_TRUE(startsIn(131, 250)) << "f130 and its second name in one chunk";
    for (std::size_t i = 0; i + 1 < recorder.firsts.size(); ++i)
        EXPECT_LT(recorder.firsts[i], recorder.firsts[i + 1]);
    EXPECT_EQ(ReadFile(dir / "f3"), Twice(kPlain));
    EXPECT_EQ(ReadFile(dir / "f130"), Twice(kPlain));
    EXPECT_EQ(ReadFile(dir / "f4"), Locked(kPlain, kKey));
    EXPECT_EQ(ReadFile(dir / "f299"), Locked(kPlain, kKey));
}

// The system's calls, with chosen ones failing for a chosen file (found by
// the name its descriptor has open): the nth call of a kind on that file.
class FileFaults : public SysCalls
{
public:
    enum class Kind { pwrite, ftruncate, fdatasync, syncfs, open };

    void Fail(std::string name, Kind kind, int nth, int error)
    {
        m_rules.push_back({std::move(name), kind, nth, error});
    }
    int Count(Kind kind) const { return m_counts[static_cast<int>(kind)]; }

    int Open(const char* path, int flags) const override
    {
        if (Fails(std::string(path), Kind::open))
            return -1;
        return SysCalls::Open(path, flags);
    }
    ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) const override
    {
        if (Fails(NameOf(fd), Kind::pwrite))
            return -1;
        return SysCalls::Pwrite(fd, buffer, count, offset);
    }
    int Ftruncate(int fd, off_t length) const override
    {
        if (Fails(NameOf(fd), Kind::ftruncate))
            return -1;
        return SysCalls::Ftruncate(fd, length);
    }
    int Fdatasync(int fd) const override
    {
        if (Fails(NameOf(fd), Kind::fdatasync))
            return -1;
        return SysCalls::Fdatasync(fd);
    }
    int Syncfs(int fd) const override
    {
        if (Fails("", Kind::syncfs))
            return -1;
        return SysCalls::Syncfs(fd);
    }

private:
    struct Rule {
        std::string name;
        Kind kind;
        int nth;
        int error;
        mutable int seen = 0;
    };

    static std::string NameOf(int fd)
    {
        char link[PATH_MAX] = {};
        const std::string proc = std::string("/proc/self/fd/").append(std::to_string(fd));
        const ssize_t length = ::readlink(proc.c_str(), link, sizeof link - 1);
        return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
    }

    bool Fails(const std::string& name, Kind kind) const
    {
        const std::lock_guard lock(m_mutex);
        ++m_counts[static_cast<int>(kind)];
        for (const Rule& rule : m_rules)
            if (rule.kind == kind && name.ends_with(rule.name) && ++rule.seen == rule.nth) {
                errno = rule.error;
                return true;
            }
        return false;
    }

    std::vector<Rule> m_rules;
    mutable std::mutex m_mutex;
    mutable int m_counts[5] = {};
};

// The desktop's rule: the first failure stops the batch at that file; the
// files before it are done, the later ones of its chunk, which already took
// their first step, are put back as they were; only the files up to the
// failed one are reported.
TEST_P(BatchWorkers, FirstFailureStopsTheBatchAndPutsTheRestOfTheChunkBack)
{
    struct Case {
        const char* name;
        BatchOperation operation;
        FileFaults::Kind kind; // fails on f3
        int nth;
    };
    for (const Case& c : {Case{"LockKeyWrite", BatchOperation::encrypt, FileFaults::Kind::pwrite, 2},
                          Case{"LockAppend", BatchOperation::encrypt, FileFaults::Kind::pwrite, 1},
                          Case{"UnlockCut", BatchOperation::decrypt, FileFaults::Kind::ftruncate, 1},
                          Case{"UnlockRestore", BatchOperation::decrypt, FileFaults::Kind::pwrite, 1}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const bool lock = c.operation == BatchOperation::encrypt;
        const std::string before = lock ? kPlain : Locked(kPlain, kKey);
        const std::string after = lock ? Locked(kPlain, kKey) : kPlain;
        const std::vector<std::string> paths = MakeFiles(dir, 8, before);
        FileFaults sys;
        sys.Fail("/f3", c.kind, c.nth, EIO);
        Recorder recorder(paths);
        const BatchEnd end = RunBatch(paths, With(c.operation, true), recorder, sys, GetParam().workers);
        EXPECT_TRUE(end.stoppedOnFailure);
        EXPECT_EQ(end.reached, 4u);
        const std::vector<std::pair<std::size_t, BatchOutcome>> expected = {{0, BatchOutcome::done},
                                                                            {1, BatchOutcome::done},
                                                                            {2, BatchOutcome::done},
                                                                            {3, BatchOutcome::failed}};
        EXPECT_EQ(recorder.reports, expected);
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(ReadFile(paths[i]), i < 3 ? after : before) << paths[i];
    }
}

// Putting back fails too: the report names that file, which is whole (its
// plain content, then a copy of its first 8 bytes).
TEST(Batch, AFileThatCannotBePutBackIsReportedWithWhatItHolds)
{
    TempDir dir;
    const std::vector<std::string> paths = MakeFiles(dir, 6, kPlain);
    FileFaults sys;
    sys.Fail("/f2", FileFaults::Kind::pwrite, 2, EIO);    // f2's key write
    sys.Fail("/f4", FileFaults::Kind::ftruncate, 1, EIO); // f4's appended header stays
    Recorder recorder(paths);
    RunBatch(paths, With(BatchOperation::encrypt, true), recorder, sys, 0);
    const std::vector<std::pair<std::size_t, BatchOutcome>> expected = {{0, BatchOutcome::done},
                                                                        {1, BatchOutcome::done},
                                                                        {2, BatchOutcome::failed},
                                                                        {4, BatchOutcome::notPutBack}};
    EXPECT_EQ(recorder.reports, expected);
    EXPECT_EQ(ReadFile(paths[2]), kPlain);
    EXPECT_EQ(ReadFile(paths[3]), kPlain);
    EXPECT_EQ(ReadFile(paths[4]), kPlain + kPlain.substr(0, 8));
    EXPECT_EQ(ReadFile(paths[5]), kPlain);
}

// A sync of the whole filesystem that fails is traced to its files by a
// sync of each: only the file whose own sync fails is failed, and it is put
// back; the others are done. Every file is tried (quorvel-cli's rule).
TEST(Batch, AFailedBarrierIsTracedToItsFiles)
{
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "lock" : "unlock");
        TempDir dir;
        const std::string before = lock ? kPlain : Locked(kPlain, kKey);
        const std::string after = lock ? Locked(kPlain, kKey) : kPlain;
        const std::vector<std::string> paths = MakeFiles(dir, 6, before);
        FileFaults sys;
        sys.Fail("", FileFaults::Kind::syncfs, 2, EIO);       // the second step's barrier
        sys.Fail("/f4", FileFaults::Kind::fdatasync, 1, EIO); // f4's own sync
        Recorder recorder(paths);
        RunBatch(paths, With(lock ? BatchOperation::encrypt : BatchOperation::decrypt), recorder, sys, 0);
        ASSERT_EQ(recorder.reports.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(recorder.reports[i].second, i == 4 ? BatchOutcome::failed : BatchOutcome::done) << i;
            EXPECT_EQ(ReadFile(paths[i]), i == 4 ? before : after) << i;
        }
        EXPECT_EQ(CauseOf(recorder.failures[4]), CFileException::hardIO);
        EXPECT_EQ(sys.Count(FileFaults::Kind::syncfs), 2) << "one barrier a step";
        EXPECT_EQ(sys.Count(FileFaults::Kind::fdatasync), 6) << "each file synced once the barrier failed";
    }
}

// Out of descriptors in the middle of a chunk: the chunk ends before that
// file, which starts the next one; nothing fails.
TEST(Batch, RunningOutOfDescriptorsEndsTheChunkEarly)
{
    TempDir dir;
    const std::vector<std::string> paths = MakeFiles(dir, 40, kPlain);
    FileFaults sys;
    sys.Fail("/f9", FileFaults::Kind::open, 1, EMFILE);
    Recorder recorder(paths);
    RunBatch(paths, With(BatchOperation::encrypt), recorder, sys, 0);
    ASSERT_EQ(recorder.reports.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(recorder.reports[i].second, BatchOutcome::done) << i;
        EXPECT_EQ(ReadFile(paths[i]), Locked(kPlain, kKey)) << i;
    }
}

// A low limit of open files: the batch raises the soft limit to the hard one
// and holds no more files than fit (in a child, whose limits are its own).
TEST(Batch, FitsTheOpenFileLimit)
{
    TempDir dir;
    const std::vector<std::string> paths = MakeFiles(dir, 300, kPlain);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit = {100, 100};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(3);
        Recorder recorder(paths);
        recorder.checkHeld = false;
        RunBatch(paths, With(BatchOperation::encrypt), recorder);
        std::size_t done = 0;
        for (const auto& report : recorder.reports)
            done += report.second == BatchOutcome::done;
        ::_exit(done == paths.size() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const std::string& path : paths)
        EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey)) << path;
}

// The journal of intentions: told of every file to change, with what it
// needs to mend it, before the first byte of any is written; told again once
// all of the chunk is on the disk, before anything is reported.
std::size_t SizeOf(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

class TestJournal : public BatchJournal
{
public:
    void BeginChunk(std::span<const BatchJournalRecord> records) override
    {
        if (raise)
            throw CFileException(CFileException::diskFull, -1, "journal");
        for (const BatchJournalRecord& record : records) {
            seen.push_back(record);
            paths.emplace_back(record.path);
            // Measured, not opened: the batch holds the file (an open
            // would wait for its lease).
            if (!record.path.ends_with(skip)) {
                EXPECT_EQ(SizeOf(std::string(record.path)), sizeBefore) << "written before its record";
            }
        }
        ++begun;
    }
    void EndChunk() noexcept override
    {
        for (std::size_t i = ended; i < paths.size(); ++i)
            if (!paths[i].ends_with(skip)) {
                EXPECT_EQ(SizeOf(paths[i]), sizeAfter) << "not done at the chunk's end";
            }
        ended = paths.size();
    }

    bool raise = false;
    std::string skip = "/other"; // a file of other content
    std::size_t sizeBefore = 0;
    std::size_t sizeAfter = 0;
    std::vector<BatchJournalRecord> seen;
    std::vector<std::string> paths;
    std::size_t ended = 0;
    int begun = 0;
};

TEST(Batch, JournalHearsOfEachFileBeforeItChanges)
{
    TempDir dir;
    std::vector<std::string> paths = MakeFiles(dir, 50, kPlain);
    WriteFile(dir / "other", Locked(kPlain, "another"));
    paths.insert(paths.begin() + 5, dir / "other");
    TestJournal journal;
    journal.sizeBefore = kPlain.size();
    journal.sizeAfter = kPlain.size() + 8;
    Recorder lock(paths);
    lock.checkHeld = false;
    RunBatch(paths, With(BatchOperation::encrypt, false, false, &journal), lock);
    ASSERT_EQ(journal.seen.size(), paths.size());
    EXPECT_EQ(journal.ended, paths.size());

    journal = TestJournal();
    journal.sizeBefore = kPlain.size() + 8;
    journal.sizeAfter = kPlain.size();
    WriteFile(dir / "other", Locked(kPlain, "another"));
    Recorder unlock(paths);
    unlock.checkHeld = false;
    RunBatch(paths, With(BatchOperation::decrypt, false, false, &journal), unlock);
    ASSERT_EQ(journal.seen.size(), paths.size() - 1) << "no record for the file left alone";
    const BatchJournalRecord& first = journal.seen.front();
    EXPECT_EQ(first.operation, BatchOperation::decrypt);
    EXPECT_EQ(first.path, paths[0]);
    struct stat st = {};
    ASSERT_EQ(::stat(paths[0].c_str(), &st), 0);
    EXPECT_EQ(first.device, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(first.file, static_cast<std::uint64_t>(st.st_ino));
    EXPECT_EQ(first.lengthBefore, kPlain.size() + 8);
    EXPECT_EQ(std::string(first.firstBytes.data(), 8), kKey);
    EXPECT_EQ(std::string(first.lastBytes.data(), 8), kPlain.substr(0, 8));
}

TEST(Batch, AJournalThatFailsChangesNoFileOfItsChunk)
{
    TempDir dir;
    const std::vector<std::string> paths = MakeFiles(dir, 10, kPlain);
    TestJournal journal;
    journal.raise = true;
    Recorder recorder(paths);
    const BatchEnd end = RunBatch(paths, With(BatchOperation::encrypt, false, false, &journal), recorder);
    EXPECT_TRUE(end.stoppedOnFailure);
    ASSERT_FALSE(recorder.reports.empty());
    for (const auto& report : recorder.reports)
        EXPECT_EQ(report.second, BatchOutcome::failed);
    for (const std::string& path : paths)
        EXPECT_EQ(ReadFile(path), kPlain);
}

} // namespace
