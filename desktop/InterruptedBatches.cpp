/*
 * Turns the core's mend outcomes into the text of one start-up box.
 */
#include "desktop/InterruptedBatches.h"

#include "desktop/DesktopMessages.h"

std::optional<std::string> InterruptedBatchesText(const std::vector<MendOutcome>& outcomes)
{
    std::string lines;
    for (const MendOutcome& outcome : outcomes) {
        if (outcome.kind == MendKind::whole)
            continue;
        // The newline leads each entry, so the one after the heading leaves a blank line above the
        // list.
        lines += '\n';
        lines += outcome.path;
        lines += ": ";
        lines += MendText(outcome, false);
    }
    if (lines.empty())
        return std::nullopt;
    return std::string(DesktopMessages::kInterruptedBatches) + "\n" + lines;
}

std::optional<std::string> MendInterruptedBatchesAtStart()
{
    return InterruptedBatchesText(MendInterruptedBatches(false));
}
