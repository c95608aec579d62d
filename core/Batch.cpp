#include "core/Batch.h"
#include "core/BatchSeam.h"

#include "core/File.h"
#include "core/FileBarrier.h"
#include "core/FileChange.h"
#include "core/FileException.h"
#include "core/FileExists.h"
#include "core/SignalHold.h"

// The system's own (core/posix or core/win, chosen by the build).
#include "SysCalls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A chunk holds its files for about this long at most: another program that
// opens one of them waits meanwhile (a lease makes it wait; the kernel breaks
// a lease after its break time, 45 seconds by default), so well under a
// second. The first chunk is small, so that the first files are reported
// soon and the pace is learnt; each next one holds as many files as that
// pace lets it hold within the aim. The pace of a small chunk includes its
// barriers' own cost, shared by few files: an estimate on the safe side.
constexpr auto kChunkAim = std::chrono::milliseconds(500);
constexpr auto kChunkBound = std::chrono::milliseconds(1000);
constexpr std::size_t kFirstChunk = 32;
constexpr std::size_t kLargestChunk = 1024;
// How many files LookAt looks at together at first, at least; each next
// wave is twice as large.
constexpr std::size_t kFirstWave = 16;
// Where the filesystem keeps its files in memory a barrier costs nothing and
// a chunk only spreads the files' kernel state over more of the processor's
// caches: 1,000 lock + unlock pairs on tmpfs took 1.01-1.13 times the one-
// after-another floor in chunks growing to 512, 0.96-0.97 in chunks of 32.
constexpr std::size_t kLargestChunkInMemory = 32;

// Threads besides the caller's for a chunk's opens, steps and closes: with
// a whole-filesystem barrier they overlap what waits on the filesystem's
// own locks and journal (ext4's truncates, about 150-200 µs each: 1,000
// unlocks took 0.36-0.40 s with none, 0.24-0.31 with 3, 0.18-0.21 with 7
// and 0.17-0.24 with 15); with a sync of each file they overlap the syncs.
// None where the filesystem is in memory: there a step is a few
// microseconds of the processor's time. None for an unlock's cuts where
// they wait for one another (FilesystemTraits::cutsInTurn): on xfs 1,000
// cuts took 15-21 ms by the caller alone, 24-63 ms in 8 threads.
constexpr unsigned kStepWorkers = 7;
constexpr unsigned kSyncWorkers = 15;

struct IdHash {
    std::size_t operator()(const FileId& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.file * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// Threads that run one task over a range of items together with the caller.
// They are made while the caller holds the signals that end or stop the
// program (core/SignalHold.h), so that they hold them from their first
// instruction: a signal never lands in one of them, and the files they open
// and close keep the caller's hold.
class Workers
{
public:
    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_start.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // Makes up to count threads in all; as many as the system gives.
    void Grow(unsigned count)
    {
        while (m_threads.size() < count) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break; // those there are do the work
            }
        }
    }

    std::size_t Count() const { return m_threads.size(); }

    // Runs task(i) for every i below count, on up to helpers threads besides
    // the caller's, and returns when all are done. task raises nothing.
    void Run(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& task)
    {
        const std::size_t threads =
            std::min<std::size_t>({helpers, m_threads.size(), count > 0 ? count - 1 : 0});
        if (threads == 0) {
            for (std::size_t i = 0; i < count; ++i)
                task(i);
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_task = &task;
            m_count = count;
            m_next.store(0);
            m_wanted = threads;
            m_running = threads;
            ++m_round;
        }
        m_start.notify_all();
        Take(task, count);
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return m_running == 0; });
        m_task = nullptr;
    }

private:
    void Take(const std::function<void(std::size_t)>& task, std::size_t count)
    {
        for (std::size_t i = m_next.fetch_add(1); i < count; i = m_next.fetch_add(1))
            task(i);
    }

    void Work()
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_start.wait(lock, [&] { return m_quit || (m_round != seen && m_wanted > 0); });
            if (m_quit)
                return;
            seen = m_round;
            --m_wanted;
            const auto* task = m_task;
            const std::size_t count = m_count;
            lock.unlock();
            Take(*task, count);
            lock.lock();
            if (--m_running == 0)
                m_finished.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_finished;
    // Under m_mutex:
    const std::function<void(std::size_t)>* m_task = nullptr;
    std::size_t m_count = 0;
    std::size_t m_wanted = 0;  // threads still to join this round
    std::size_t m_running = 0; // threads not done with this round
    std::uint64_t m_round = 0;
    bool m_quit = false;
    std::atomic<std::size_t> m_next{0};
};

// One file of a chunk.
struct Item {
    std::size_t index = 0;
    FileId id;                          // the file looked at
    std::unique_ptr<FileChange> change; // while it is open
    FileChange::Plan plan = FileChange::Plan::leaveAlone;
    BatchResult result;
    bool held = false;    // open, and so to be closed
    bool written = false; // written in the phase under way: the barrier covers it
    bool putBack = false; // put back for a failure before it
};

void Fail(Item& item) noexcept
{
    item.result.outcome = BatchOutcome::failed;
    item.result.failure = std::current_exception();
}

// Opens the file looked at. A refusal that may be only another program
// opening the same file at that moment (CFile::MayBeARacingOpen) is tried
// again, twice at most, each after a pause of a length of its own, so that
// of two such programs one gets the file rather than neither; the file
// must still be the one looked at.
FileChange::Plan OpenLooked(Item& item, const std::string& path, const BatchOptions& options)
{
    FileChange& change = *item.change;
    for (unsigned attempt = 0;; ++attempt) {
        try {
            return change.Open(options.operation, options.key);
        } catch (const CFileException& refusal) {
            if (attempt == 2 || !CFile::MayBeARacingOpen(refusal))
                throw;
            const auto seed = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count())
                ^ (item.index * 0x9E3779B97F4A7C15ULL) ^ attempt;
            std::this_thread::sleep_for(std::chrono::microseconds(200 + seed % 1800));
            if (change.Look(path) != item.id)
                throw;
        }
    }
}

// Closes a file after a failure, quietly: the failure is what is said.
void Release(Item& item) noexcept
{
    if (item.held) {
        item.held = false;
        try {
            item.change->Close();
        } catch (...) {
        }
    }
}

bool Failed(const Item& item)
{
    return item.result.outcome == BatchOutcome::failed;
}

class BatchRun
{
public:
    BatchRun(std::span<const std::string_view> paths, const BatchOptions& options, BatchObserver& observer,
             const SysCalls& sys, unsigned workers)
        : m_paths(paths)
        , m_options(options)
        , m_observer(observer)
        , m_sys(sys)
        , m_workerChoice(workers)
    {
        m_bound = options.jobs == 1 ? 1 : options.jobs == 0 ? kLargestChunk : options.jobs;
        m_bound = std::max<std::size_t>(1, std::min(m_bound, RoomForHeldFiles()));
        m_chunk = std::min(m_bound, kFirstChunk);
        // Before the first worker is made.
        if (m_bound > 1)
            ReserveRoomForHeldFiles(std::min(m_bound, paths.size()));
    }

    BatchEnd Run()
    {
        BatchEnd end;
        std::size_t next = 0;
        while (next < m_paths.size()) {
            if (m_observer.StopRequested()) {
                end.stoppedOnRequest = true;
                break;
            }
            m_observer.ChunkStarting(next, std::min(m_paths.size(), next + m_chunk));
            const std::size_t after = DoChunk(next);
            // Reported in order, nothing held.
            bool stop = false;
            for (Item& item : m_items) {
                if (m_stopAt && item.index > *m_stopAt && item.result.outcome != BatchOutcome::notPutBack)
                    continue;
                m_observer.Report(item.index, item.result);
                end.reached = std::max(end.reached, item.index + 1);
                if (m_options.stopAtFirstFailure && Failed(item))
                    stop = true;
            }
            m_items.clear();
            if (stop || m_stopAt || m_halt) {
                end.stoppedOnFailure = true;
                break;
            }
            next = after;
        }
        return end;
    }

private:
    // What the files of the filesystem of id need, asked once a filesystem.
    FilesystemTraits FilesystemOf(const FileId& id, FileChange& change)
    {
        const auto known = m_filesystems.find(id.device);
        if (known != m_filesystems.end())
            return known->second;
        const FilesystemTraits filesystem = change.File().Filesystem();
        m_filesystems.emplace(id.device, filesystem);
        return filesystem;
    }

    // Threads besides the caller's for the chunk's second step.
    unsigned SecondStepHelpers() const
    {
        const bool cuts = m_options.operation == BatchOperation::decrypt;
        return cuts && m_cutsInTurn && m_workerChoice == kWorkersBySystem ? 0 : m_helpers;
    }

    unsigned Helpers(DiskBarrier barrier, bool inMemory) const
    {
        if (m_workerChoice != kWorkersBySystem)
            return m_workerChoice;
        if (inMemory)
            return 0;
        return barrier == DiskBarrier::wholeFilesystem ? kStepWorkers : kSyncWorkers;
    }

    // Works through one chunk from first on; returns the place after it.
    std::size_t DoChunk(std::size_t first)
    {
        const Clock::time_point started = Clock::now();
        m_stopAt.reset();
        // The caller holds the signals over the whole chunk; its workers
        // hold them for good.
        SignalHold hold;
        hold.Hold();
        const std::size_t after = LookAt(first);

        // Opened and read, in parallel.
        Each([&](Item& item) {
            if (!item.held)
                return;
            try {
                item.plan = OpenLooked(item, std::string(m_paths[item.index]), m_options);
                if (item.plan == FileChange::Plan::leaveAlone) {
                    item.held = false; // closed by Open
                    item.result.outcome = item.change->LeftAloneAs();
                }
            } catch (...) {
                Fail(item);
                Release(item);
            }
        });
        std::size_t end = after;
        CutAtTooManyOpenFiles(end);
        StopAtFirstFailure();

        if (m_options.journal && !BeginJournal()) {
            CloseAll();
            return end;
        }
        // Step 1, barrier; step 2, barrier.
        Step(m_helpers, [&](Item& item) {
            if (item.plan != FileChange::Plan::twoSteps)
                return false;
            item.change->FirstStep();
            return true;
        });
        Step(SecondStepHelpers(), [&](Item& item) {
            item.change->SecondStep();
            return true;
        });
        PutBackAfterFailure();
        if (m_options.journal)
            m_options.journal->EndChunk();
        CloseAll();
        hold.Release();

        // The next chunk's size from this one's pace.
        const auto held = Clock::now() - started;
        const std::size_t files = std::max<std::size_t>(1, m_items.size());
        const auto perFile = held / files;
        std::size_t fits = perFile.count() > 0 ? static_cast<std::size_t>(kChunkAim / perFile) : m_bound;
        if (held > kChunkBound)
            m_chunk = std::max<std::size_t>(1, std::min(m_chunk / 2, fits));
        else if (m_items.size() >= m_chunk)
            m_chunk = std::max<std::size_t>(1, std::min(std::max(fits, m_chunk), m_bound));
        if (m_inMemory)
            m_chunk = std::min(m_chunk, kLargestChunkInMemory);
        return end;
    }

    // Looks at the files from first on, in their order, as long as they may
    // share a chunk; returns the place after the last one taken. The first
    // file shows the chunk's filesystem; where that has workers, the files
    // after it are looked at by them together, in waves that double (so
    // that a chunk cut short, at another filesystem or a second name, wastes
    // at most as many looks as it took files), and taken in their order.
    std::size_t LookAt(std::size_t first)
    {
        m_items.clear();
        m_ids.clear();
        m_chunkId.reset();
        m_barrier = DiskBarrier::eachFile;
        m_inMemory = false;
        m_cutsInTurn = false;
        m_helpers = 0;
        std::size_t i = first;
        // Up to the first file that opens, which shows the chunk's
        // filesystem; until then there is no chunk a file could be kept from.
        for (; i < m_paths.size() && m_items.size() < m_chunk && !m_chunkId; ++i) {
            Looked looked = LookOne(i);
            Take(looked);
        }
        if (!m_chunkId || m_barrier == DiskBarrier::oneFileAtATime)
            return i;
        m_helpers = Helpers(m_barrier, m_inMemory);
        const std::size_t most = std::min(m_chunk - m_items.size(), m_paths.size() - i);
        if (m_helpers > 0 && most > 0)
            m_workers.Grow(static_cast<unsigned>(std::min<std::size_t>(m_helpers, most)));
        std::size_t wave = std::max<std::size_t>(kFirstWave, m_helpers + 1);
        std::vector<Looked> looked;
        while (i < m_paths.size() && m_items.size() < m_chunk) {
            const std::size_t count = std::min({wave, m_chunk - m_items.size(), m_paths.size() - i});
            looked.clear();
            looked.resize(count);
            m_workers.Run(count, m_helpers, [&](std::size_t k) { looked[k] = LookOne(i + k); });
            for (Looked& one : looked) {
                if (!Take(one))
                    return i; // the rest of the wave goes with looked
                ++i;
            }
            wave *= 2;
        }
        return i;
    }

    // One file looked at, not yet taken into the chunk.
    struct Looked {
        Item item;
        std::unique_ptr<FileChange> change; // none when the look failed
    };

    // Looks at the file at i: which file its path opens. Runs on any thread.
    Looked LookOne(std::size_t i) const
    {
        Looked looked;
        looked.item.index = i;
        const std::string path(m_paths[i]);
        auto change = std::make_unique<FileChange>(m_sys);
        try {
            looked.item.id = change->Look(path);
            looked.change = std::move(change);
        } catch (...) {
            Fail(looked.item);
            change.reset();
            if (m_options.passOverVanished) {
                try {
                    if (!FileExists(path))
                        looked.item.result = {BatchOutcome::vanished, nullptr};
                } catch (...) {
                    Fail(looked.item);
                }
            }
        }
        return looked;
    }

    // Takes the file looked at into the chunk, unless it belongs to the
    // next one: another filesystem, a filesystem that takes one file at a
    // time, or a second name of a file already in the chunk. A file whose
    // look failed is taken, to be reported.
    bool Take(Looked& looked)
    {
        if (!looked.change) {
            m_items.push_back(std::move(looked.item));
            return true;
        }
        const FileId id = looked.item.id;
        const FilesystemTraits filesystem = FilesystemOf(id, *looked.change);
        if (m_chunkId) {
            if (id.device != m_chunkId->device || filesystem.barrier == DiskBarrier::oneFileAtATime
                || m_ids.contains(id))
                return false;
        } else {
            m_chunkId = id;
            m_barrier = filesystem.barrier;
            m_inMemory = filesystem.inMemory;
            m_cutsInTurn = filesystem.cutsInTurn;
        }
        m_ids.insert(id);
        looked.item.change = std::move(looked.change);
        looked.item.held = true;
        m_items.push_back(std::move(looked.item));
        return true;
    }

    // Runs task over the chunk's items, in parallel where that helps.
    void Each(const std::function<void(Item&)>& task) { Each(m_helpers, task); }

    // The same on the caller and up to helpers threads.
    void Each(unsigned helpers, const std::function<void(Item&)>& task)
    {
        m_workers.Run(m_items.size(), helpers, [&](std::size_t i) { task(m_items[i]); });
    }

    // A file that could not be opened for want of descriptors, with files
    // before it in the chunk: the chunk ends before it, and it starts the
    // next one, smaller.
    void CutAtTooManyOpenFiles(std::size_t& end)
    {
        for (std::size_t i = 1; i < m_items.size(); ++i) {
            if (!Failed(m_items[i]))
                continue;
            try {
                std::rethrow_exception(m_items[i].result.failure);
            } catch (const CFileException& error) {
                if (error.m_cause != CFileException::tooManyOpenFiles)
                    continue;
            } catch (...) {
                continue;
            }
            end = m_items[i].index;
            for (std::size_t j = i; j < m_items.size(); ++j)
                Release(m_items[j]);
            m_items.resize(i);
            m_bound = std::max<std::size_t>(1, i / 2);
            m_chunk = std::min(m_chunk, m_bound);
            return;
        }
    }

    // With stopAtFirstFailure: the first failed file so far; the files after
    // it take no further step.
    void StopAtFirstFailure()
    {
        if (!m_options.stopAtFirstFailure)
            return;
        for (const Item& item : m_items)
            if (Failed(item)) {
                if (!m_stopAt || item.index < *m_stopAt)
                    m_stopAt = item.index;
                return;
            }
    }

    bool Goes(const Item& item) const
    {
        return item.held && !Failed(item) && !(m_stopAt && item.index > *m_stopAt);
    }

    // One step on every file that goes on, on the caller and up to helpers
    // threads, then the barrier for those written.
    void Step(unsigned helpers, const std::function<bool(Item&)>& step)
    {
        Each(helpers, [&](Item& item) {
            item.written = false;
            if (!Goes(item))
                return;
            try {
                item.written = step(item);
            } catch (...) {
                item.written = false;
                Fail(item);
                Release(item);
            }
        });
        Barrier([](const Item& item) { return item.written; }, false);
        StopAtFirstFailure();
    }

    // Makes durable what was written to the files that chosen picks; a file
    // whose data did not reach the disk is put back (FileChange::Flush) and
    // failed, or, when putting back, is notPutBack.
    void Barrier(const std::function<bool(const Item&)>& chosen, bool puttingBack)
    {
        std::size_t count = 0;
        Item* one = nullptr;
        for (Item& item : m_items)
            if (item.held && chosen(item)) {
                ++count;
                one = &item;
            }
        if (count == 0)
            return;
        // One sync for them all where the filesystem offers it; should it
        // fail, each file's own sync says which of them failed.
        if (count > 1 && m_barrier == DiskBarrier::wholeFilesystem && one->change->TrySyncFilesystem())
            return;
        // Each file's sync waits for the disk: they overlap.
        const unsigned helpers = static_cast<unsigned>(
            std::min<std::size_t>(m_workerChoice != kWorkersBySystem ? m_workerChoice : kSyncWorkers,
                                  count - 1));
        m_workers.Grow(helpers);
        m_workers.Run(m_items.size(), helpers, [&](std::size_t i) {
            Item& item = m_items[i];
            if (!item.held || !chosen(item))
                return;
            try {
                item.change->Flush();
            } catch (...) {
                Fail(item);
                if (puttingBack)
                    item.result.outcome = BatchOutcome::notPutBack;
                Release(item);
            }
        });
    }

    // With stopAtFirstFailure, after a failure: the files after it that took
    // a step are put back, and that made durable.
    void PutBackAfterFailure()
    {
        if (!m_stopAt)
            return;
        Each([&](Item& item) {
            item.putBack = false;
            if (item.index <= *m_stopAt || !item.held || !item.change->Changed())
                return;
            try {
                item.change->PutBack();
                item.putBack = true;
            } catch (...) {
                Fail(item);
                item.result.outcome = BatchOutcome::notPutBack;
                Release(item);
            }
        });
        Barrier([](const Item& item) { return item.putBack; }, true);
    }

    // The journal's record of the chunk; false when it failed, every file
    // then failed with its failure.
    bool BeginJournal()
    {
        m_records.clear();
        for (const Item& item : m_items) {
            if (!Goes(item) || item.plan == FileChange::Plan::leaveAlone)
                continue;
            BatchJournalRecord record;
            record.operation = m_options.operation == BatchOperation::decrypt ? BatchOperation::decrypt
                                                                              : BatchOperation::encrypt;
            record.path = m_paths[item.index];
            const FileId id = item.change->File().Identity();
            record.device = id.device;
            record.file = id.file;
            record.lengthBefore = item.change->LengthBefore();
            record.firstBytes = item.change->FirstBytes();
            if (record.operation == BatchOperation::decrypt)
                record.lastBytes = item.change->SavedHeader();
            record.inMemory = m_inMemory;
            m_records.push_back(record);
        }
        if (m_records.empty())
            return true;
        try {
            m_options.journal->BeginChunk(m_records);
            return true;
        } catch (...) {
            for (Item& item : m_items)
                if (Goes(item) && item.plan != FileChange::Plan::leaveAlone) {
                    Fail(item);
                    Release(item);
                }
            StopAtFirstFailure();
            m_halt = true;
            return false;
        }
    }

    // Closes every file still held, in parallel; a failed close is the
    // file's failure (its change is done and on the disk all the same).
    void CloseAll()
    {
        Each([&](Item& item) {
            if (!item.held)
                return;
            item.held = false;
            try {
                item.change->Close();
            } catch (...) {
                if (item.result.outcome == BatchOutcome::done)
                    Fail(item);
            }
            item.change.reset();
        });
    }

    const std::span<const std::string_view> m_paths;
    const BatchOptions& m_options;
    BatchObserver& m_observer;
    const SysCalls& m_sys;
    const unsigned m_workerChoice;
    std::size_t m_bound = 1; // the most files a chunk may hold
    std::size_t m_chunk = 1; // the size of the next chunk
    std::vector<Item> m_items;
    std::unordered_set<FileId, IdHash> m_ids;
    std::unordered_map<std::uint64_t, FilesystemTraits> m_filesystems;
    std::vector<BatchJournalRecord> m_records;
    std::optional<FileId> m_chunkId; // the chunk's first file looked at
    DiskBarrier m_barrier = DiskBarrier::eachFile;
    bool m_inMemory = false;   // the chunk's filesystem keeps its files in memory only
    bool m_cutsInTurn = false; // and its cuts wait for one another
    unsigned m_helpers = 0;
    std::optional<std::size_t> m_stopAt; // the first failure, with stopAtFirstFailure
    bool m_halt = false;                 // the journal failed: no further chunk
    Workers m_workers;
};

} // namespace

void ReserveRoomForBatches()
{
    ReserveRoomForHeldFiles(kLargestChunk);
}

BatchEnd RunFileBatch(std::span<const std::string_view> paths, const BatchOptions& options,
                      BatchObserver& observer, const SysCalls& sys, unsigned workers)
{
    BatchRun run(paths, options, observer, sys, workers);
    return run.Run();
}

BatchEnd RunFileBatch(std::span<const std::string_view> paths, const BatchOptions& options,
                      BatchObserver& observer)
{
    return RunFileBatch(paths, options, observer, SystemCalls());
}
