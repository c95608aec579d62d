#include "cli/Mending.h"

#include "cli/Output.h"
#include "cli/ShellQuote.h"
#include "cli/Usage.h"
#include "core/JournalFile.h"
#include "core/Mend.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Say(std::FILE* stream, std::string_view path, std::string_view text)
{
    if (stream == stderr) {
        WriteText(stream, kProgramName);
        WriteText(stream, ": ");
    }
    WriteText(stream, ShownName(path).View());
    WriteText(stream, ": ");
    WriteText(stream, text);
    WriteText(stream, "\n");
    std::fflush(stream);
}

// Says what became of each file that needed anything; whether all are whole.
bool SayOutcomes(const std::vector<MendOutcome>& outcomes, bool dryRun)
{
    bool whole = true;
    for (const MendOutcome& outcome : outcomes) {
        if (outcome.kind == MendKind::whole)
            continue;
        Say(stderr, outcome.path, MendText(outcome, dryRun));
        if (outcome.kind == MendKind::leftAlone || outcome.kind == MendKind::later)
            whole = false;
    }
    return whole;
}

} // namespace

bool MendAtStart()
{
    return SayOutcomes(MendInterruptedBatches(false), false);
}

int RunMend(const MendRequest& request)
{
    const std::vector<MendOutcome> journaled = MendInterruptedBatches(request.dryRun);
    bool whole = SayOutcomes(journaled, request.dryRun);
    std::string path;
    for (const std::string_view file : request.files) {
        path.assign(file);
        // A file a journal told of has been judged by its record: its ends
        // alone could take a file that merely ends as it begins for one.
        const std::optional<FileId> id = IdentityOf(path);
        const bool told = id && std::any_of(journaled.begin(), journaled.end(), [&](const MendOutcome& o) {
                              return o.identity == *id;
                          });
        if (told)
            continue;
        MendOutcome outcome = MendByEvidence(path, request.dryRun);
        if (outcome.kind == MendKind::whole) {
            Say(stdout, path, "nothing to mend");
            continue;
        }
        Say(stderr, path, MendText(outcome, request.dryRun));
        if (outcome.kind == MendKind::leftAlone)
            whole = false;
    }
    return whole ? 0 : 1;
}
