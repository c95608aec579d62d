#include "bench/InFlight.h"

#include "bench/BenchFiles.h"
#include "bench/Floor.h"
#include "bench/Load.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "core/KeyBlock.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view kKey = "inflight";
constexpr std::size_t kSize = 4096;

using FloorStep = const char* (*)(const char*, const char*);

// The floor's step on every file, by width threads that each take the next
// file not yet taken: one thread is the sequential floor.
void FloorOnAll(FloorStep step, const std::vector<std::string>& paths, const KeyBlock& block, unsigned width)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::string failure;
    const auto work = [&] {
        for (std::size_t i = next++; i < paths.size() && !failed; i = next++) {
            if (const char* step_failed = step(paths[i].c_str(), block.data())) {
                if (!failed.exchange(true))
                    failure =
                        std::string(step_failed) + " failed on " + paths[i] + ": " + std::strerror(errno);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < width; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failed)
        throw std::runtime_error("floor: " + failure);
}

// One thing measured: a lock of every file, then an unlock of every file.
struct Variant {
    std::string label;
    std::function<void()> lockAll;
    std::function<void()> unlockAll;
    unsigned width;              // files in flight
    bool started;                // runs quorvel-cli: two starts a batch
    std::vector<double> seconds; // lock + unlock, each time
};

// Batches with several files in flight take a small part of the time of
// those done one after another: they are measured this many times a round,
// for as many samples in less time.
constexpr unsigned kPassesInFlight = 5;

bool InMemory(const std::string& path)
{
    struct statfs fs = {};
    return ::statfs(path.c_str(), &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

} // namespace

bool InFlight(const std::string& cli, const std::string& dir, unsigned count, unsigned rounds)
{
    const std::string folder = dir + "/inflight";
    std::filesystem::create_directory(folder);
    const std::string keyFile = dir + "/inflight-key";
    std::ofstream(keyFile, std::ios::binary) << kKey;
    std::vector<std::string> paths;
    for (unsigned i = 0; i < count; ++i) {
        paths.push_back(folder + "/f" + std::to_string(i));
        MakeBenchFile(paths.back(), i, kSize);
    }
    // The floor the default is held against: as many threads as the old
    // default had files in flight (16 on a disk, 1 in memory); the batch
    // engine holds many more files at once, but waits on the disk together.
    const unsigned defaultJobs = InMemory(folder) ? 1 : 16;

    const KeyBlock block = MakeKeyBlock(kKey);
    const auto floor = [&](unsigned width) {
        return Variant{width == 1 ? "floor, one at a time" : "floor, " + std::to_string(width) + " threads",
                       [&, width] { FloorOnAll(FloorEncrypt, paths, block, width); },
                       [&, width] { FloorOnAll(FloorDecrypt, paths, block, width); },
                       width,
                       false,
                       {}};
    };
    const auto program = [&](const std::string& label, unsigned width, std::vector<std::string> options) {
        return Variant{label,
                       [&, options] { RunCliOnFiles(cli, "encrypt", keyFile, paths, options); },
                       [&, options] { RunCliOnFiles(cli, "decrypt", keyFile, paths, options); },
                       width,
                       true,
                       {}};
    };
    // The floors at 1, 4, 16 and at the default's number, then the program
    // at 1, 4, 16 and at its default.
    std::vector<unsigned> widths = {1, 4, 16};
    const std::size_t programWidths = widths.size();
    if (std::find(widths.begin(), widths.end(), defaultJobs) == widths.end())
        widths.push_back(defaultJobs);
    std::vector<Variant> variants;
    for (const unsigned width : widths)
        variants.push_back(floor(width));
    for (std::size_t k = 0; k < programWidths; ++k)
        variants.push_back(program("quorvel-cli --jobs " + std::to_string(widths[k]), widths[k],
                                   {"--jobs", std::to_string(widths[k])}));
    variants.push_back(
        program("quorvel-cli (default: " + std::to_string(defaultJobs) + ")", defaultJobs, {}));
    const std::size_t floors = widths.size();
    const Variant& sequentialFloor = variants[0];
    const Variant& defaultFloor = variants[static_cast<std::size_t>(
        std::find(widths.begin(), widths.end(), defaultJobs) - widths.begin())];
    const Variant& oneAtATime = variants[floors];
    const Variant& defaultRun = variants.back();

    for (Variant& v : variants) { // first writes allocate; not measured
        v.lockAll();
        v.unlockAll();
    }
    const LoadWatch load;
    std::vector<Variant*> inTurn, inFlight;
    for (Variant& v : variants)
        (v.width == 1 ? inTurn : inFlight).push_back(&v);
    // Each pass in another order, so that drift hits all alike; the
    // variants compared run next to one another.
    // What starting the program costs, whatever it then does: 2 starts in
    // each batch through it, against none for the floor in this process.
    std::vector<double> starts;
    const auto pass = [&](std::vector<Variant*>& group, unsigned turn) {
        starts.push_back(TimeIt([&] { RunProgram({cli, "--version"}); }));
        for (std::size_t k = 0; k < group.size(); ++k) {
            Variant& v = *group[(k + turn) % group.size()];
            v.seconds.push_back(TimeIt([&] {
                v.lockAll();
                v.unlockAll();
            }));
        }
    };
    for (unsigned round = 0; round < rounds; ++round) {
        for (unsigned p = 0; p < kPassesInFlight; ++p)
            pass(inFlight, round * kPassesInFlight + p);
        pass(inTurn, round);
    }
    const std::string loadText = load.Text();
    for (unsigned i = 0; i < count; ++i)
        CheckBenchFile(paths[i], i, kSize);

    // The ratios of runs made next to one another, whose median is steadier
    // than a ratio of medians while the machine's load comes and goes; of
    // variants measured apart, the ratio of their medians.
    // Without the starts, the cost of the files themselves.
    const double start = Median(starts);
    const auto ratio = [&](const Variant& a, const Variant& b, bool withoutStarts = false) {
        const double taken = withoutStarts && a.started ? 2 * start : 0;
        if (a.seconds.size() != b.seconds.size())
            return std::vector<double>{(Median(a.seconds) - taken) / Median(b.seconds)};
        std::vector<double> each;
        for (std::size_t r = 0; r < a.seconds.size(); ++r)
            each.push_back((a.seconds[r] - taken) / b.seconds[r]);
        return each;
    };
    std::printf("\n%u files of 4 KiB, locked then unlocked, several in flight (%u rounds, %u runs a round "
                "of those with several in flight; %s):\n",
                count, rounds, kPassesInFlight, loadText.c_str());
    std::printf("  %-34s %10s %12s %14s\n", "", "batch", "per file", "to sequential");
    for (const Variant& v : variants) {
        const std::vector<double> toSequential = ratio(v, sequentialFloor);
        std::printf("  %-34s %7.1f ms %9.1f us %14.3f\n", v.label.c_str(), Median(v.seconds) * 1e3,
                    Median(v.seconds) / count * 1e6, Median(toSequential));
    }
    std::printf("  quorvel-cli start %.2f ms (quorvel-cli --version, %zu runs)\n", start * 1e3,
                starts.size());
    std::printf("  against the floor at the same number in flight (median of the runs' ratios),\n"
                "  the whole batch and without the two starts:\n");
    for (std::size_t k = 0; k < programWidths; ++k) {
        const std::vector<double> whole = ratio(variants[floors + k], variants[k]);
        const std::vector<double> net = ratio(variants[floors + k], variants[k], true);
        std::printf("    --jobs %-2u %.3f  %.3f (runs %.3f - %.3f)\n", widths[k], Median(whole), Median(net),
                    Quantile(net, 0), Quantile(net, 1));
    }

    const std::vector<double> toSequential = ratio(defaultRun, sequentialFloor);
    const std::vector<double> toParallel = ratio(defaultRun, defaultFloor, true);
    const std::vector<double> toOne = ratio(defaultRun, oneAtATime);
    bool met;
    if (defaultJobs == 1) {
        // Nothing to overlap: the default is one file at a time, as before.
        met = Median(toOne) <= 1.05;
        std::printf("  default against --jobs 1: %.3f (target <= 1.05, no slower than one at a time: %s)\n",
                    Median(toOne), met ? "met" : "NOT MET");
    } else {
        const bool sequentialMet = Median(toSequential) <= 0.40;
        const bool parallelMet = Median(toParallel) <= 1.10;
        met = sequentialMet && parallelMet;
        std::printf("  default against the sequential floor: %.3f (target <= 0.40: %s)\n",
                    Median(toSequential), sequentialMet ? "met" : "NOT MET");
        std::printf("  default against the parallel floor at %u, without the starts: %.3f (target <= 1.10: "
                    "%s)\n",
                    defaultJobs, Median(toParallel), parallelMet ? "met" : "NOT MET");
    }
    return met;
}
