// quorvel-walk-bench: what naming a folder (quorvel-cli --recursive) adds to
// a batch, against naming its files one by one, on real files.
//
//   quorvel-walk-bench --cli PATH [--dir DIR] [--files N] [--per-folder N] [--rounds N]
//
// Makes N files of 4 KiB (default 10,000) in folders of --per-folder files
// (default 100) under a fresh folder in DIR (default /var/tmp), then times,
// interleaved and alternating which goes first, a lock and an unlock of all
// of them by quorvel-cli given every file by name, and given the folder
// with -r; and the walk alone (core/FolderWalk.h) in this process. Figures
// are medians with their spread. The walk's cache is warm: the files were
// just made or just changed, as in the batch it is part of.

#include "bench/BenchFiles.h"
#include "bench/Load.h"
#include "bench/Options.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "bench/Where.h"
#include "bench/WorkFolder.h"
#include "core/FolderWalk.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Options : BenchOptions {
    unsigned files = 10000;
    unsigned perFolder = 100;
    unsigned rounds = 7;
};

std::string MedianAndSpread(const std::vector<double>& samples, double scale, const char* unit)
{
    char text[128];
    std::snprintf(text, sizeof text, "%9.1f %s (%.1f to %.1f)", Median(samples) * scale, unit,
                  Quantile(samples, 0) * scale, Quantile(samples, 1) * scale);
    return text;
}

int Run(const Options& options)
{
    if (options.cli.empty())
        throw std::runtime_error("--cli names the quorvel-cli to measure");
    const WorkFolder work(options.dir, "quorvel-walk-bench");
    const std::string root = work.Path() + "/Videos";
    ::mkdir(root.c_str(), 0755);
    std::vector<std::string> paths;
    for (unsigned i = 0; i < options.files; ++i) {
        const std::string folder = root + "/" + std::to_string(i / options.perFolder);
        if (i % options.perFolder == 0)
            ::mkdir(folder.c_str(), 0755);
        paths.push_back(folder + "/" + std::to_string(i % options.perFolder) + ".mp4");
        MakeBenchFile(paths.back(), i, 4096);
    }
    const std::string keyFile = work.Path() + "/key";
    std::ofstream(keyFile) << "benchkey\n";

    std::printf("quorvel-walk-bench: %u files of 4 KiB, %u a folder, in %s\n", options.files,
                options.perFolder, DescribeFilesystem(work.Path()).c_str());
    const LoadWatch load;
    std::vector<double> named, walked, walkAlone;
    const auto byName = [&] {
        named.push_back(TimeIt([&] {
            RunCliOnFiles(options.cli, "encrypt", keyFile, paths);
            RunCliOnFiles(options.cli, "decrypt", keyFile, paths);
        }));
    };
    const auto byFolder = [&] {
        walked.push_back(TimeIt([&] {
            RunCliOnFiles(options.cli, "encrypt", keyFile, {root}, {"-r"});
            RunCliOnFiles(options.cli, "decrypt", keyFile, {root}, {"-r"});
        }));
    };
    for (unsigned round = 0; round < options.rounds; ++round) {
        if (round % 2 == 0) {
            byName();
            byFolder();
        } else {
            byFolder();
            byName();
        }
        std::size_t found = 0;
        walkAlone.push_back(TimeIt([&] {
            FolderWalk walk;
            walk.Hand(root);
            walk.Run();
            found = walk.Entries().size();
        }));
        if (found != paths.size())
            throw std::runtime_error("the walk found " + std::to_string(found) + " files");
    }
    for (unsigned i = 0; i < options.files; ++i)
        CheckBenchFile(paths[i], i, 4096);

    const double perFile = 1e6 / options.files;
    std::printf("  lock + unlock, files named        %s a file\n",
                MedianAndSpread(named, perFile, "us").c_str());
    std::printf("  lock + unlock, the folder with -r %s a file\n",
                MedianAndSpread(walked, perFile, "us").c_str());
    std::printf("  the walk alone (twice a batch)    %s a file\n",
                MedianAndSpread(walkAlone, 2 * perFile, "us").c_str());
    std::printf("  -r against named: %+.1f %%; the walks: %.1f %% of the batch\n",
                100.0 * (Median(walked) / Median(named) - 1), 100.0 * 2 * Median(walkAlone) / Median(walked));
    std::printf("  load %s\n", load.Text().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    static constexpr BenchUsage usage = {
        "quorvel-walk-bench",
        "quorvel-walk-bench --cli PATH [--dir DIR] [--files N] [--per-folder N] [--rounds N]\n",
    };
    Options options;
    ParseBenchOptions(usage, argc, argv, options,
                      {{"--files", &options.files},
                       {"--per-folder", &options.perFolder},
                       {"--rounds", &options.rounds}});
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvel-walk-bench: %s\n", error.what());
        return 1;
    }
}
