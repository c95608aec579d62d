// quorvel-gui-bench: the desktop program's start-up and batch.
//
//   quorvel-gui-bench [--cli PATH] [--dir DIR] [--starts N] [--batch N] [--batch-rounds N]
//
// 1. Start-up: time from starting a process to the first paint of the main
//    dialog, against a bare QDialog with the same widgets (StartUp.h).
// 2. With --cli: a batch of N files of 4 KiB (1,000 by default) through the main
//    dialog's Encrypt and Decrypt, against quorvel-cli (DesktopBatch.h).
// The platform is Qt's usual choice: a display when there is one, else set
// QT_QPA_PLATFORM (offscreen, or xcb under Xvfb). The files live in a fresh
// folder under DIR (default /var/tmp), removed at the end.

#include "bench/Options.h"
#include "bench/Where.h"
#include "bench/WorkFolder.h"
#include "bench/gui/DesktopBatch.h"
#include "bench/gui/StartUp.h"
#include "core/Batch.h"
#include "desktop/qt/FileLockApp.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr BenchUsage kUsage = {
    "quorvel-gui-bench",
    "quorvel-gui-bench [--cli PATH] [--dir DIR] [--starts N] [--batch N] [--batch-rounds N]\n",
};

struct Options : BenchOptions {
    unsigned starts = 20;
    unsigned batch = 1000;
    unsigned batchRounds = 3;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    ParseBenchOptions(kUsage, argc, argv, options,
                      {{"--starts", &options.starts},
                       {"--batch", &options.batch},
                       {"--batch-rounds", &options.batchRounds}});
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChildOption) == 0) {
        const bool program = std::strcmp(argv[2], kChildProgram) == 0;
        if (!program && std::strcmp(argv[2], kChildBare) != 0)
            ExitWithUsage(kUsage, "unknown start");
        return RunStartChild(program ? StartKind::program : StartKind::bare, argc, argv);
    }
    const Options options = ParseOptions(argc, argv);
    try {
        WorkFolder folder(options.dir, "quorvel-gui-bench");
        const std::string self = std::filesystem::canonical("/proc/self/exe");
        std::printf("quorvel-gui-bench: files in %s, on %s\n", folder.Path().c_str(),
                    DescribeFilesystem(folder.Path()).c_str());
        std::fflush(stdout);
        const std::string config = folder.Path() + "/config";
        std::filesystem::create_directory(config);
        bool met = MeasureStartUp(self, options.starts, config);
        std::fflush(stdout);
        if (options.cli.empty()) {
            std::printf("\nBatch skipped: no --cli PATH given.\n");
        } else {
            // As the program's main does before its toolkit starts threads.
            ReserveRoomForBatches();
            int noArguments = 1;
            CFileLockApp app(noArguments, argv);
            std::printf("\n(platform %s)\n", qPrintable(QGuiApplication::platformName()));
            met = MeasureDesktopBatch(options.cli, folder.Path(), options.batch, options.batchRounds) && met;
        }
        std::printf("\n%s\n", met ? "All targets met." : "Some targets NOT met.");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvel-gui-bench: %s\n", error.what());
        return 1;
    }
}
