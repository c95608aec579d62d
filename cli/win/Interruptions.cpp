// Windows: Ctrl+C, Ctrl+Break and the console's close are left to the
// system here; nothing is noted between files.

#include "cli/Interruptions.h"

namespace cli {

void CatchInterruptions() {}

bool EndRequested()
{
    return false;
}

bool InterruptionWaiting()
{
    return false;
}

int EndAsRequested()
{
    return 0;
}

} // namespace cli
