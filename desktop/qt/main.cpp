#include "desktop/qt/FileLockApp.h"
#include "desktop/qt/StartFailure.h"

#include "core/Batch.h"
#include "core/Interruptions.h"
#include "core/StandardStreams.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    // A closed standard stream must not become a file being locked.
    OpenClosedStandardStreams();
    // Before Qt starts any thread, so that every one holds the signals.
    WatchInterruptions();
    // And so that the first batch does not wait for the table of open files
    // to grow while they run.
    ReserveRoomForBatches();
    // Every argument is a file to open: none of Qt's own options (-style,
    // -reverse, -qwindowgeometry...) may change what the program shows, so
    // Qt is handed the program's name alone.
    std::vector<std::string> files = FilesFromArguments(argc, argv);
    {
        int programOnly = argc > 0 ? 1 : 0;
        std::optional<StartFailureGuard> startGuard(std::in_place);
        CFileLockApp app(programOnly, argv);
        startGuard.reset();
        app.m_filesToOpen = std::move(files);
        app.InitInstance();
    }
    // Dies of the signal that ended it, if one did.
    return EndAsRequested();
}
