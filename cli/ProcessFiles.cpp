#include "cli/ProcessFiles.h"

#include "cli/Folders.h"
#include "cli/Output.h"
#include "cli/ShellQuote.h"
#include "cli/Usage.h"
#include "core/Batch.h"
#include "core/FailureText.h"
#include "core/FolderWalk.h"
#include "core/Interruptions.h"
#include "core/JournalKeeper.h"
#include "core/Messages.h"

#include <cstdio>
#include <string>

namespace {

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

// Says what became of the file: its failure or refusal, or, when verbose,
// that it was done. Returns whether it was done.
bool ReportOutcome(Command command, std::string_view path, const BatchResult& result, bool verbose)
{
    switch (result.outcome) {
    case BatchOutcome::done:
        if (verbose)
            PrintLine(stdout,
                      {command == Command::encrypt ? "encrypted " : "decrypted ", ShownName(path).View()});
        return true;
    case BatchOutcome::invalidKey:
        ReportProblem(ShownName(path).View(), Messages::kInvalidKey);
        return false;
    default:
        // A folder named without --recursive cannot be opened as a file:
        // said as the refusal it is, not as the error that came of it.
        if (FolderWalk::IsFolder(std::string(path))) {
            ReportProblem(ShownName(path).View(), FolderRefusal(command));
            return false;
        }
        // Named once, as the user gave it, also where the error carries the
        // full path: the text after the name speaks of "the file".
        ReportProblem(ShownName(path).View(), DescribeFailureAfterName(result.failure).text);
        return false;
    }
}

// The run's side of the batch: each file's report in the files' order, and
// the signals acted on between chunks, when no file is held.
class RunObserver : public BatchObserver
{
public:
    RunObserver(Command command, const std::vector<std::string_view>& files, bool verbose)
        : m_command(command)
        , m_files(files)
        , m_verbose(verbose)
    {
    }

    void Report(std::size_t index, const BatchResult& result) override
    {
        if (!ReportOutcome(m_command, m_files[index], result, m_verbose))
            m_status = 1;
        m_reported = true;
    }

    bool StopRequested() override
    {
        // The first files are taken whatever came before, as one at a time
        // takes the first file. A stop stops the program here, holding
        // nothing, and the batch goes on once it is continued; an end ends it.
        if (!m_reported)
            return false;
        m_ended = EndRequested();
        return m_ended;
    }

    int Status() const { return m_status; }
    bool Ended() const { return m_ended; }

private:
    const Command m_command;
    const std::vector<std::string_view>& m_files;
    const bool m_verbose;
    int m_status = 0;
    bool m_reported = false;
    bool m_ended = false;
};

} // namespace

int ProcessFiles(Command command, std::string_view key, const std::vector<std::string_view>& files,
                 bool verbose, unsigned jobs, std::size_t filesAfter, bool journal)
{
    RunObserver observer(command, files, verbose);
    JournalKeeper keeper(journal, [](const std::string& problem) {
        PrintLine(stderr, {kProgramName, ": ", problem});
    });
    BatchOptions options;
    options.operation = command == Command::encrypt ? BatchOperation::encrypt : BatchOperation::decrypt;
    options.key = key;
    options.jobs = jobs;
    keeper.Expect(command == Command::encrypt ? JournalOperation::lock : JournalOperation::unlock, files);
    options.journal = &keeper;
    const BatchEnd end = RunFileBatch(files, options, observer);
    // Every file is whole now: the journal goes before anything ends the
    // program.
    keeper.End();
    // A stop or an end that came while the last files were changed is acted
    // on now that they are whole and what became of them has been said.
    if (observer.Ended() || EndRequested()) {
        // A folder among them was never a file to do (it is refused when
        // reached), so it is not counted.
        std::size_t untouched = filesAfter;
        for (std::size_t i = end.reached; i < files.size(); ++i)
            untouched += FolderWalk::IsFolder(std::string(files[i])) ? 0 : 1;
        if (end.reached > 0 && untouched > 0)
            ReportInterruption(files[end.reached - 1], untouched);
        return EndAsRequested();
    }
    return observer.Status();
}
