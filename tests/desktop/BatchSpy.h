#pragma once

// Batches for the tests of the main dialog's rules, to put in
// MainDialogModel::m_fileBatch: the real engine with every call it makes to
// the dialog logged (and a test's hook run first), or a stand-in that goes
// one file after another and runs a step the test writes.

#include "core/Batch.h"
#include "core/FileExists.h"
#include "desktop/MainDialog.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a batch was handed and what it told the dialog, in order.
struct BatchLog {
    std::vector<std::string> paths;
    std::string key;
    BatchOperation operation = BatchOperation::encrypt;
    bool stopAtFirstFailure = false;
    bool passOverVanished = false;
    std::vector<std::pair<std::size_t, std::size_t>> chunks; // first, end
    std::vector<std::pair<std::size_t, BatchOutcome>> reports;
    std::size_t stopsAsked = 0;
    int batches = 0;

    // When not 0, the batch runs with at most this many files held at once
    // (BatchOptions::jobs), so that a few files make several chunks.
    unsigned jobs = 0;
    // Run before the dialog is told; a test may act there.
    std::function<void(std::size_t first, std::size_t end)> beforeChunk;
    std::function<void(std::size_t index, const BatchResult& result)> beforeReport;

    // Files reported, each with its outcome, up to now.
    std::size_t Reported() const { return reports.size(); }
};

namespace BatchSpyDetail {

class LoggingObserver final : public BatchObserver
{
public:
    LoggingObserver(BatchLog& log, BatchObserver& dialog)
        : m_log(log)
        , m_dialog(dialog)
    {
    }
    void Report(std::size_t index, const BatchResult& result) override
    {
        if (m_log.beforeReport)
            m_log.beforeReport(index, result);
        m_log.reports.emplace_back(index, result.outcome);
        m_dialog.Report(index, result);
    }
    bool StopRequested() override
    {
        ++m_log.stopsAsked;
        return m_dialog.StopRequested();
    }
    void ChunkStarting(std::size_t first, std::size_t end) override
    {
        m_log.chunks.emplace_back(first, end);
        if (m_log.beforeChunk)
            m_log.beforeChunk(first, end);
        m_dialog.ChunkStarting(first, end);
    }

private:
    BatchLog& m_log;
    BatchObserver& m_dialog;
};

inline void Note(BatchLog& log, std::span<const std::string_view> paths, const BatchOptions& options)
{
    ++log.batches;
    log.paths.assign(paths.begin(), paths.end());
    log.key = options.key;
    log.operation = options.operation;
    log.stopAtFirstFailure = options.stopAtFirstFailure;
    log.passOverVanished = options.passOverVanished;
    log.chunks.clear();
    log.reports.clear();
    log.stopsAsked = 0;
}

} // namespace BatchSpyDetail

// batch (the real engine unless given), with what it was handed and every
// call it makes to the dialog's observer logged in log, anew for each batch.
inline FileBatch WatchedBatch(BatchLog& log, FileBatch batch = RunFileBatch)
{
    return [&log, batch = std::move(batch)](std::span<const std::string_view> paths,
                                            const BatchOptions& options, BatchObserver& observer) {
        BatchSpyDetail::Note(log, paths, options);
        BatchSpyDetail::LoggingObserver logging(log, observer);
        BatchOptions held = options;
        if (log.jobs != 0)
            held.jobs = log.jobs;
        return batch(paths, held, logging);
    };
}

// One file's turn in OneAfterAnother: returns its outcome, or raises its
// failure.
using BatchStep = std::function<BatchOutcome(const std::string& path, std::string_view key)>;

// A stand-in for the engine that takes one file after another, each a chunk
// of its own: asks StopRequested before each, passes over a path where
// nothing stands (with passOverVanished), runs step, and reports what step
// returned, or failed with what it raised; with stopAtFirstFailure it ends at
// the first failure.
inline FileBatch OneAfterAnother(BatchStep step)
{
    return [step = std::move(step)](std::span<const std::string_view> paths, const BatchOptions& options,
                                    BatchObserver& observer) {
        BatchEnd end;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (observer.StopRequested()) {
                end.stoppedOnRequest = true;
                return end;
            }
            observer.ChunkStarting(i, i + 1);
            const std::string path(paths[i]);
            BatchResult result;
            try {
                result.outcome = options.passOverVanished && !FileExists(path) ? BatchOutcome::vanished
                                                                               : step(path, options.key);
            } catch (...) {
                result.outcome = BatchOutcome::failed;
                result.failure = std::current_exception();
            }
            end.reached = i + 1;
            observer.Report(i, result);
            if (result.outcome == BatchOutcome::failed && options.stopAtFirstFailure) {
                end.stoppedOnFailure = true;
                return end;
            }
        }
        return end;
    };
}
