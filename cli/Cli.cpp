#include "cli/Cli.h"

#include "cli/Arguments.h"
#include "cli/Folders.h"
#include "cli/KeyInput.h"
#include "cli/Mending.h"
#include "cli/Output.h"
#include "cli/ProcessFiles.h"
#include "cli/Usage.h"
#include "core/Interruptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <variant>

namespace {

constexpr int kUsageStatus = 2;

void Print(std::FILE* stream, std::string_view text)
{
    WriteText(stream, text);
}

// Whether everything written to stream has gone out; when not, says so on
// standard error.
bool Delivered(std::FILE* stream)
{
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stream))
        return true;
    Print(stderr, kProgramName);
    Print(stderr, ": cannot write to standard output: ");
    Print(stderr, error != 0 ? std::strerror(error) : "write error");
    Print(stderr, "\n");
    return false;
}

int ReportUsageError(const UsageError& error)
{
    Print(stderr, kProgramName);
    Print(stderr, ": ");
    Print(stderr, error.message);
    Print(stderr, "\n");
    if (error.showHint) {
        Print(stderr, "Try '");
        Print(stderr, kProgramName);
        Print(stderr, " --help'.\n");
    }
    return kUsageStatus;
}

} // namespace

int RunCli(const std::vector<std::string_view>& args)
{
    const ParsedArguments parsed = ParseArguments(args);
    // Whatever the command, what an interrupted batch left is put right
    // first (mend does it itself, and with --dry-run only says it).
    const MendRequest* mend = std::get_if<MendRequest>(&parsed);
    if (!mend && !std::holds_alternative<UsageError>(parsed))
        MendAtStart();
    if (mend)
        return RunMend(*mend);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        Print(stdout, HelpText());
        return Delivered(stdout) ? 0 : kUsageStatus;
    }
    if (std::holds_alternative<VersionRequest>(parsed)) {
        Print(stdout, VersionText());
        Print(stdout, "\n");
        return Delivered(stdout) ? 0 : kUsageStatus;
    }
    if (const UsageError* error = std::get_if<UsageError>(&parsed))
        return ReportUsageError(*error);

    const RunRequest& request = std::get<RunRequest>(parsed);
    const std::variant<std::string, UsageError> key = ObtainKey(request);
    if (const UsageError* error = std::get_if<UsageError>(&key))
        return ReportUsageError(*error);

    // A reader of -v output that goes away must not stop the files that are
    // still to do: writing to it then fails quietly instead.
    IgnoreClosedOutput();
    CatchInterruptions();
    // Folders named become their files (or are refused), before any file is touched.
    const FileList list = ListFiles(request);
    if (list.interrupted)
        return EndAsRequested();
    // The files between two problems are run together; each problem is said
    // in its place, so that everything comes in the order of the files.
    int status = 0;
    std::vector<std::string_view> files;
    files.reserve(list.files.size());
    std::size_t filesLeft = 0; // those not yet run, for what an end says it left alone
    for (const ListedFile& file : list.files)
        filesLeft += file.problem.empty() ? 1 : 0;
    // Whether the run ended there, on a signal (where the program does not
    // end of the signal itself, status is what it ends with).
    const auto run = [&] {
        if (files.empty())
            return false;
        filesLeft -= files.size();
        const int ran = ProcessFiles(request.command, std::get<std::string>(key), files, request.verbose,
                                     request.jobs, filesLeft);
        if (ran != 0)
            status = ran;
        files.clear();
        return EndRequested();
    };
    for (const ListedFile& file : list.files) {
        if (file.problem.empty()) {
            files.push_back(file.path);
            continue;
        }
        if (run())
            return EndAsRequested();
        Print(stderr, file.problem);
        Print(stderr, "\n");
        std::fflush(stderr);
        if (status == 0)
            status = 1;
        if (EndRequested())
            return EndAsRequested();
    }
    if (run())
        return EndAsRequested();
    // The files are done, but not all that was said of them arrived (a full
    // disk; a pipe whose reader went away): that is a failure too.
    if (request.verbose && !Delivered(stdout))
        return status == 0 ? 1 : status;
    return status;
}
