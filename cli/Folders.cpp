#include "cli/Folders.h"

#include "cli/Output.h"
#include "cli/ShellQuote.h"
#include "cli/Usage.h"
#include "core/FailureText.h"
#include "core/FolderWalk.h"
#include "core/Interruptions.h"

#include <cstdio>

namespace {

std::string_view SkipText(FolderWalk::Skip why)
{
    switch (why) {
    case FolderWalk::Skip::symbolicLink:
        return "skipped symbolic link ";
    case FolderWalk::Skip::otherFilesystem:
        return "skipped mount point ";
    case FolderWalk::Skip::loop:
        return "skipped loop ";
    case FolderWalk::Skip::specialFile:
        break;
    }
    return "skipped special file ";
}

// Entries looked at between two looks for a signal.
constexpr std::size_t kStep = 4096;

} // namespace

std::string_view FolderRefusal(Command command)
{
    return command == Command::encrypt ? "is a folder; --recursive locks the files in it"
                                       : "is a folder; --recursive unlocks the files in it";
}

FileList ListFiles(const RunRequest& request)
{
    FileList list;
    const auto problem = [](std::string_view path, std::string_view message) {
        std::string line(kProgramName);
        line += ": ";
        line += ShownName(path).View();
        line += ": ";
        line += message;
        return line;
    };
    if (!request.recursive) {
        // Each name goes to the batch as it is: a folder among them is
        // refused there, in its place, when it cannot be opened as a file
        // (ProcessFiles.cpp), so that the files themselves are not looked at twice.
        list.files.reserve(request.files.size());
        for (const std::string_view name : request.files)
            list.files.push_back({std::string(name), {}});
        return list;
    }

    FolderWalk::Events events;
    if (request.verbose)
        events.skipped = [](std::string_view path, FolderWalk::Skip why) {
            PrintLine(stdout, {SkipText(why), ShownName(path).View()});
        };
    FolderWalk walk(std::move(events));
    for (const std::string_view name : request.files)
        walk.Hand(std::string(name));
    while (!walk.Step(kStep)) {
        if (EndRequested()) {
            list.interrupted = true;
            return list;
        }
    }
    list.files.reserve(walk.Entries().size());
    for (const FolderWalk::Entry& entry : walk.Entries()) {
        ListedFile file{entry.path, {}};
        if (entry.failure)
            file.problem = problem(entry.path, DescribeFailureAfterName(entry.failure).text);
        list.files.push_back(std::move(file));
    }
    return list;
}
