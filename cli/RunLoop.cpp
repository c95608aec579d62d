#include "cli/RunLoop.h"

#include "cli/Interruptions.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/ShellQuote.h"
#include "cli/Usage.h"
#include "core/FailureText.h"
#include "core/FileLock.h"
#include "core/JournalFile.h"
#include "core/JournalKeeper.h"
#include "core/Messages.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

// Writes one line and flushes it, so that standard output and standard
// error keep their order when they go to the same place. Allocates nothing.
void PrintLine(std::FILE* stream, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        WriteText(stream, part);
    WriteText(stream, "\n");
    std::fflush(stream);
}

// A file name as the messages show it: as given, or, when that could break
// the line or reach the terminal as a control sequence, in the shell's
// $'...' form. Allocates only for such a name.
class ShownName
{
public:
    explicit ShownName(std::string_view path)
        : m_escaped(ShowsAsItIs(path) ? std::string() : ShellEscaped(path))
        , m_shown(m_escaped.empty() ? path : std::string_view(m_escaped))
    {
    }
    ShownName(const ShownName&) = delete;
    ShownName& operator=(const ShownName&) = delete;

    std::string_view View() const { return m_shown; }

private:
    std::string m_escaped;
    std::string_view m_shown;
};

void ReportProblem(std::string_view name, std::string_view message)
{
    PrintLine(stderr, {kProgramName, ": ", name, ": ", message});
}

// Says, after the last file done, that the files after it were not touched.
void ReportInterruption(std::string_view lastDone, std::size_t untouched)
{
    const std::string message = untouched == 1
        ? std::string("interrupted; the file after it was left as it was")
        : "interrupted; the " + std::to_string(untouched) + " files after it were left as they were";
    ReportProblem(ShownName(lastDone).View(), message);
}

// The most files the journal lists at a time: one barrier on its disk for
// so many keeps its cost to a few microseconds a file; the records of a group
// take about 60 bytes and the path each.
constexpr std::size_t kJournalGroup = 256;

JournalOperation OperationOf(Command command)
{
    return command == Command::encrypt ? JournalOperation::lock : JournalOperation::unlock;
}

// Writes the journal's records of the files from first on, as many as fit
// a group and mayJoin(i) allows (two names of one file never stand in one
// group: the second's record would tell of the file before the first was
// changed); returns the end of the group. When the journal cannot be
// written, says so once and returns the end of the files: they are done
// without it.
template <typename MayJoin>
std::size_t RecordGroup(JournalKeeper& journal, Command command, const std::vector<std::string_view>& files,
                        std::size_t first, MayJoin mayJoin)
{
    if (!journal.Keeping())
        return files.size();
    std::vector<JournalRecord> records;
    std::string path;
    std::size_t end = first;
    for (; end < files.size() && end - first < kJournalGroup; ++end) {
        if (end > first && !mayJoin(end))
            break;
        path.assign(files[end]);
        std::optional<JournalRecord> record = DescribeForJournal(OperationOf(command), path);
        if (!record)
            continue;
        const bool again = std::any_of(records.begin(), records.end(), [&](const JournalRecord& r) {
            return r.identity == record->identity;
        });
        if (again)
            break;
        records.push_back(std::move(*record));
    }
    if (!journal.Record(records)) {
        if (const std::optional<std::string> problem = journal.ProblemToSay())
            PrintLine(stderr, {kProgramName, ": ", *problem});
        return files.size();
    }
    return end;
}

// What became of one file.
struct FileOutcome {
    bool refused = false;       // a wrong key
    std::exception_ptr failure; // why it failed, if it did
};

// Changes one file; what became of it, whatever happened.
FileOutcome ProcessFile(Command command, const std::string& path, std::string_view key)
{
    FileOutcome outcome;
    try {
        if (command == Command::encrypt)
            EncryptFile(path, key);
        else
            outcome.refused = DecryptFile(path, key) == DecryptResult::invalidKey;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// Says what became of the file: its failure or refusal, or, when verbose,
// that it was done. Returns whether it was done.
bool ReportOutcome(Command command, std::string_view path, const FileOutcome& outcome, bool verbose)
{
    if (outcome.failure) {
        // Named once, as the user gave it, also where the error carries the
        // full path: the text after the name speaks of "the file".
        ReportProblem(ShownName(path).View(), DescribeFailureAfterName(outcome.failure).text);
        return false;
    }
    if (outcome.refused) {
        ReportProblem(ShownName(path).View(), Messages::kInvalidKey);
        return false;
    }
    if (verbose)
        PrintLine(stdout,
                  {command == Command::encrypt ? "encrypted " : "decrypted ", ShownName(path).View()});
    return true;
}

int ProcessInTurn(Command command, std::string_view key, const std::vector<std::string_view>& files,
                  bool verbose, JournalKeeper& journal)
{
    int status = 0;
    std::string path; // one buffer for every name: no allocation per file
    std::size_t recorded = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == recorded)
            recorded = RecordGroup(journal, command, files, i, [](std::size_t) { return true; });
        path.assign(files[i]);
        if (!ReportOutcome(command, path, ProcessFile(command, path, key), verbose))
            status = 1;
        // A stop or an end that came while the file was changed is acted on
        // now that it is whole and what became of it has been said.
        if (EndRequested()) {
            if (i + 1 < files.size())
                ReportInterruption(path, files.size() - i - 1);
            journal.End();
            return EndAsRequested();
        }
    }
    return status;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.file * 31 + id.device);
    }
};

// For each file, the place of the last name before it of the same file, if
// any: that one must be done first. A file that cannot be looked at now has
// none; its own turn will say what is wrong with it. (One stat a file,
// about a microsecond each on a local disk, before any file is started.)
std::vector<std::size_t> EarlierNames(const std::vector<std::string_view>& files)
{
    std::vector<std::size_t> earlier(files.size(), kNone);
    std::unordered_map<FileIdentity, std::size_t, IdentityHash> last;
    last.reserve(files.size());
    std::string path;
    for (std::size_t i = 0; i < files.size(); ++i) {
        path.assign(files[i]);
        if (const std::optional<FileIdentity> id = IdentifyFile(path)) {
            const auto [place, isNew] = last.try_emplace(*id, i);
            if (!isNew)
                earlier[i] = std::exchange(place->second, i);
        }
    }
    return earlier;
}

// Several files at once: worker threads take the files in their order and
// change each one as one at a time would; this thread reports them in that
// order and acts on signals. The threads meet only at one lock a file, and
// this one is woken only for the file it waits to report: with many small
// files, waking threads costs more than the little they do.
class Batch
{
public:
    Batch(Command command, std::string_view key, const std::vector<std::string_view>& files,
          JournalKeeper& journal)
        : m_command(command)
        , m_key(key)
        , m_files(files)
        , m_journal(journal)
        , m_earlier(EarlierNames(files))
        , m_outcomes(files.size())
        , m_done(files.size(), false)
    {
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch() { StopWorkers(); }

    // Starts up to count workers; false when not even one would start.
    bool Start(unsigned count)
    {
        StartWorkers([&] {
            for (unsigned i = 0; i < count; ++i) {
                try {
                    m_workers.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    break; // no more threads to be had: those there are do the work
                }
            }
        });
        return !m_workers.empty();
    }

    int Run(bool verbose)
    {
        int status = 0;
        std::size_t next = 0; // the next file to report
        std::unique_lock lock(m_mutex);
        while (next < m_files.size()) {
            if (InterruptionWaiting()) {
                // No further file starts; those under way are finished, and
                // reported, before the stop or the end.
                m_halted = true;
                m_draining = true;
                m_fileDone.wait(lock, [&] { return m_busy == 0 && m_taken > 0; });
                m_draining = false;
                const std::size_t taken = m_taken;
                lock.unlock();
                status |= Report(next, taken, verbose);
                next = taken;
                if (EndRequested()) {
                    StopWorkers();
                    m_journal.End();
                    if (taken < m_files.size())
                        ReportInterruption(m_files[taken - 1], m_files.size() - taken);
                    return EndAsRequested();
                }
                // Continued after a stop.
                lock.lock();
                m_halted = false;
                m_canTake.notify_all();
                continue;
            }
            std::size_t ready = next;
            while (ready < m_files.size() && m_done[ready])
                ++ready;
            if (ready == next) {
                // A signal is only noted by its handler: it is looked for
                // at short intervals.
                m_awaited = next;
                m_fileDone.wait_for(lock, std::chrono::milliseconds(10));
                m_awaited = kNone;
                continue;
            }
            lock.unlock();
            status |= Report(next, ready, verbose);
            next = ready;
            lock.lock();
        }
        lock.unlock();
        StopWorkers();
        m_journal.End();
        if (EndRequested())
            return EndAsRequested();
        return status;
    }

private:
    // Says what became of the files from first to end, all done; 1 when one
    // of them was not done, else 0.
    int Report(std::size_t first, std::size_t end, bool verbose)
    {
        int status = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (!ReportOutcome(m_command, m_files[i], m_outcomes[i], verbose))
                status = 1;
            m_outcomes[i] = {};
        }
        return status;
    }

    void Work()
    {
        std::string path;
        std::unique_lock lock(m_mutex);
        for (;;) {
            // The first file is taken whatever comes, as one at a time would.
            m_canTake.wait(lock, [&] {
                return m_quit || ((!m_halted || m_taken == 0) && (m_taken < m_recorded || !m_recording));
            });
            if (m_quit || m_taken == m_files.size())
                return;
            if (m_taken == m_recorded) {
                RecordNextGroup(lock);
                continue;
            }
            const std::size_t i = m_taken++;
            ++m_busy;
            const std::size_t earlier = m_earlier[i];
            if (earlier != kNone && !m_done[earlier]) {
                ++m_waitingForEarlier;
                m_earlierDone.wait(lock, [&] { return static_cast<bool>(m_done[earlier]); });
                --m_waitingForEarlier;
            }
            lock.unlock();
            path.assign(m_files[i]);
            FileOutcome outcome = ProcessFile(m_command, path, m_key);
            lock.lock();
            m_outcomes[i] = std::move(outcome);
            m_done[i] = true;
            --m_busy;
            if (i == m_awaited || (m_draining && m_busy == 0))
                m_fileDone.notify_one();
            if (m_waitingForEarlier > 0)
                m_earlierDone.notify_all();
        }
    }

    // The files from m_recorded on are not in the journal yet: this worker
    // writes the next group's records, while the others wait for them.
    // A file whose earlier name is still under way waits until it is done.
    void RecordNextGroup(std::unique_lock<std::mutex>& lock)
    {
        m_recording = true;
        const std::size_t first = m_recorded;
        const std::size_t earlier = m_earlier[first];
        if (earlier != kNone && !m_done[earlier]) {
            ++m_waitingForEarlier;
            m_earlierDone.wait(lock, [&] { return m_quit || static_cast<bool>(m_done[earlier]); });
            --m_waitingForEarlier;
            if (m_quit) {
                m_recording = false;
                return;
            }
        }
        // Which files may join, decided now: a file whose earlier name is
        // done stays so.
        std::vector<bool> mayJoin(std::min(m_files.size() - first, kJournalGroup), true);
        for (std::size_t j = 0; j < mayJoin.size(); ++j) {
            const std::size_t e = m_earlier[first + j];
            mayJoin[j] = e == kNone || m_done[e];
        }
        lock.unlock();
        const std::size_t end = RecordGroup(m_journal, m_command, m_files, first,
                                            [&](std::size_t i) { return mayJoin[i - first]; });
        lock.lock();
        m_recorded = end;
        m_recording = false;
        m_canTake.notify_all();
    }

    void StopWorkers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_canTake.notify_all();
        m_earlierDone.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
        m_workers.clear();
    }

    const Command m_command;
    const std::string_view m_key;
    const std::vector<std::string_view>& m_files;
    JournalKeeper& m_journal;
    const std::vector<std::size_t> m_earlier;
    std::vector<std::thread> m_workers;

    std::mutex m_mutex;
    std::condition_variable m_canTake;     // for workers to take a file
    std::condition_variable m_earlierDone; // for workers waiting for an earlier name
    std::condition_variable m_fileDone;    // for the reporting thread
    // Under m_mutex:
    std::vector<FileOutcome> m_outcomes;
    std::vector<bool> m_done;
    std::size_t m_taken = 0;             // the files handed out so far: the first ones
    std::size_t m_recorded = 0;          // the files the journal has told of: the first ones
    bool m_recording = false;            // a worker writes the journal's next group
    std::size_t m_busy = 0;              // of those, the ones under way
    std::size_t m_awaited = kNone;       // the file the reporting thread waits for
    std::size_t m_waitingForEarlier = 0; // workers waiting for an earlier name
    bool m_draining = false;             // the reporting thread waits for no file under way
    bool m_halted = false;
    bool m_quit = false;
};

} // namespace

int ProcessFiles(Command command, std::string_view key, const std::vector<std::string_view>& files,
                 bool verbose, unsigned jobs, bool journal)
{
    JournalKeeper keeper(journal);
    if (jobs == 0)
        jobs = DefaultJobs(files);
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, files.size()));
    if (jobs <= 1)
        return ProcessInTurn(command, key, files, verbose, keeper);
    Batch batch(command, key, files, keeper);
    if (!batch.Start(jobs))
        return ProcessInTurn(command, key, files, verbose, keeper);
    return batch.Run(verbose);
}
