// quorvel-bench: what locking and unlocking costs, held against the least
// work a safe lock and unlock must do (bench/Floor.c), on real files.
//
//   quorvel-bench [--dir DIR] [--cli PATH] [--files N] [--rounds N]
//                 [--size-rounds N] [--batch N] [--batch-rounds N]
//                 [--in-flight N] [--in-flight-rounds N]
//                 [--engine-files N] [--engine-many N] [--engine-large N]
//                 [--engine-rounds N] [--engine-only 1]
//                 [--durable N] [--durable-rounds N]
//                 [--filesystems ext4,xfs,btrfs,tmpfs]
//
// The files live in a fresh folder under DIR (default /var/tmp), which is
// removed at the end. The variants are measured interleaved, alternating
// which goes first, so that drift of the machine hits them alike; figures are
// medians, each with its spread and the machine's load (1-minute average,
// /proc/loadavg) at the start and end of its measurement: the machine may be
// shared, and on a disk every fdatasync waits for the other programs' writes.
//
// With --filesystems, all of it on each of those in turn, made for the run
// under DIR (loop images, as root: bench/Filesystems.h).

#include "bench/BenchFiles.h"
#include "bench/Durable.h"
#include "bench/Engine.h"
#include "bench/Filesystems.h"
#include "bench/Floor.h"
#include "bench/InFlight.h"
#include "bench/Load.h"
#include "bench/Options.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "bench/Where.h"
#include "bench/WorkFolder.h"
#include "core/FileLock.h"
#include "core/KeyBlock.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "benchkey";
static_assert(kKey.size() == kKeyLength, "encrypt takes only a whole key");

struct Options : BenchOptions {
    unsigned files = 1000;
    unsigned rounds = 9;
    unsigned sizeRounds = 101;
    unsigned batch = 2000;
    unsigned batchRounds = 21;
    unsigned inFlight = 1000;
    unsigned inFlightRounds = 5;
    EngineBenchCounts engine;
    unsigned engineOnly = 0; // 1: the batch engine's benchmark alone
    unsigned durable = 1000;
    unsigned durableRounds = 5;
};

Options ParseOptions(int argc, char** argv)
{
    static constexpr BenchUsage usage = {
        "quorvel-bench",
        "quorvel-bench [--dir DIR] [--cli PATH] [--files N] [--rounds N]\n"
        "                     [--size-rounds N] [--batch N] [--batch-rounds N]\n"
        "                     [--in-flight N] [--in-flight-rounds N]\n"
        "                     [--engine-files N] [--engine-many N] [--engine-large N]\n"
        "                     [--engine-rounds N] [--engine-only 1]\n"
        "                     [--durable N] [--durable-rounds N]\n"
        "                     [--filesystems ext4,xfs,btrfs,tmpfs]\n",
    };
    Options options;
    ParseBenchOptions(usage, argc, argv, options,
                      {{"--files", &options.files},
                       {"--rounds", &options.rounds},
                       {"--size-rounds", &options.sizeRounds},
                       {"--batch", &options.batch},
                       {"--batch-rounds", &options.batchRounds},
                       {"--in-flight", &options.inFlight},
                       {"--in-flight-rounds", &options.inFlightRounds},
                       {"--engine-files", &options.engine.small},
                       {"--engine-many", &options.engine.many},
                       {"--engine-large", &options.engine.large},
                       {"--engine-rounds", &options.engine.rounds},
                       {"--engine-only", &options.engineOnly},
                       {"--durable", &options.durable},
                       {"--durable-rounds", &options.durableRounds}});
    return options;
}

std::string Machine()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, cpu = "unknown CPU";
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    utsname names{};
    ::uname(&names);
    return cpu + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores, " + names.sysname + " "
        + names.release;
}

// The filesystem's type ("tmpfs", "ext4"), the first word of its description.
std::string FilesystemType(const std::string& dir)
{
    const std::string description = DescribeFilesystem(dir);
    return description.substr(0, description.find(' '));
}

// The target ratio to the floor: on tmpfs the floor itself is cheap, so the
// program's own work shows more than on a disk.
double TargetRatio(const std::string& dir)
{
    return FilesystemType(dir) == "tmpfs" ? 1.10 : 1.05;
}

using FloorStep = const char* (*)(const char*, const char*);

void RunFloor(FloorStep step, const std::string& path, const KeyBlock& block)
{
    if (const char* failed = step(path.c_str(), block.data()))
        throw std::runtime_error(std::string("floor: ") + failed + " failed on " + path + ": "
                                 + std::strerror(errno));
}

void RealLockUnlock(const std::string& path)
{
    EncryptFile(path, kKey);
    if (DecryptFile(path, kKey) == DecryptResult::invalidKey)
        throw std::runtime_error("key refused: " + path);
}

void FloorLockUnlock(const std::string& path)
{
    const KeyBlock block = MakeKeyBlock(kKey);
    RunFloor(FloorEncrypt, path, block);
    RunFloor(FloorDecrypt, path, block);
}

// Runs a and b once each, the one or the other first.
void Interleaved(unsigned turn, const std::function<void()>& a, const std::function<void()>& b)
{
    if (turn % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

std::string Ms(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    return text;
}

// A median with the middle half of the samples around it.
std::string MedianAndSpread(const std::vector<double>& samples)
{
    char text[96];
    std::snprintf(text, sizeof text, "%9.4f ms  (middle half %.4f - %.4f)", Median(samples) * 1e3,
                  Quantile(samples, 0.25) * 1e3, Quantile(samples, 0.75) * 1e3);
    return text;
}

const char* Verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// Prints a ratio to the floor, the spread of the rounds' own ratios, and
// whether it meets target (when there is one); returns whether it does.
bool ReportRatio(double ratio, const std::vector<double>& roundRatios, std::optional<double> target)
{
    std::printf("  ratio to the floor %.3f (rounds %.3f - %.3f", ratio, Quantile(roundRatios, 0),
                Quantile(roundRatios, 1));
    if (target)
        std::printf("; target <= %.2f: %s", *target, Verdict(ratio <= *target));
    std::printf(")\n");
    return !target || ratio <= *target;
}

// The cost per file against the floor, on the same files. Their sizes are
// 64 KiB and a few hundred bytes: never a whole number of blocks, so the
// 8 bytes appended land in the last block, as they do for most files.
bool PerFile(const Options& options, const std::string& dir)
{
    std::vector<std::string> paths;
    std::vector<std::size_t> sizes;
    for (unsigned i = 0; i < options.files; ++i) {
        paths.push_back(dir + "/file" + std::to_string(i));
        sizes.push_back(64 * 1024 + 100 + (i * 37) % 3000);
        MakeBenchFile(paths.back(), i, sizes.back());
    }
    for (const auto& path : paths) { // first writes allocate; not measured
        RealLockUnlock(path);
        FloorLockUnlock(path);
    }
    const LoadWatch load;
    std::vector<double> real, floor, roundRatios;
    for (unsigned round = 0; round < options.rounds; ++round) {
        std::vector<double> roundReal, roundFloor;
        for (unsigned i = 0; i < paths.size(); ++i)
            Interleaved(
                round + i, [&] { roundReal.push_back(TimeIt([&] { RealLockUnlock(paths[i]); })); },
                [&] { roundFloor.push_back(TimeIt([&] { FloorLockUnlock(paths[i]); })); });
        roundRatios.push_back(Median(roundReal) / Median(roundFloor));
        real.insert(real.end(), roundReal.begin(), roundReal.end());
        floor.insert(floor.end(), roundFloor.begin(), roundFloor.end());
    }
    const std::string loadText = load.Text();
    for (unsigned i = 0; i < paths.size(); ++i)
        CheckBenchFile(paths[i], i, sizes[i]);

    std::printf("\nPer file, lock + unlock (%u files of 64 KiB + 100..3100 bytes, %u rounds, "
                "%zu samples each; %s):\n",
                options.files, options.rounds, real.size(), loadText.c_str());
    std::printf("  EncryptFile + DecryptFile %s\n", MedianAndSpread(real).c_str());
    std::printf("  floor (bench/Floor.c)     %s\n", MedianAndSpread(floor).c_str());
    return ReportRatio(Median(real) / Median(floor), roundRatios, TargetRatio(dir));
}

// The same on files of different sizes: a small one, one that is a whole
// number of blocks (the 8 bytes appended need a new block), and a huge
// sparse one whose last block holds data like the small one's: its size must
// not matter.
bool BySize(const Options& options, const std::string& dir)
{
    struct stat st = {};
    ::stat(dir.c_str(), &st);
    const std::size_t blockSize = st.st_blksize > 0 ? static_cast<std::size_t>(st.st_blksize) : 4096;

    struct SizeCase {
        std::string label;
        std::string path;
        std::size_t size;
        std::uint64_t sparseSize;
        std::vector<double> real, floor;
    };
    constexpr std::size_t kSmall = 1024;
    std::vector<SizeCase> cases = {
        {"1 KiB", dir + "/small", kSmall, 0, {}, {}},
        {std::to_string(16 * blockSize / 1024) + " KiB, 16 whole blocks",
         dir + "/aligned",
         16 * blockSize,
         0,
         {},
         {}},
        {"5 GiB + 1 KiB, sparse", dir + "/huge", kSmall, (5ULL << 30) + kSmall, {}, {}},
    };
    for (unsigned i = 0; i < cases.size(); ++i) {
        MakeBenchFile(cases[i].path, i + 1, cases[i].size, cases[i].sparseSize);
        RealLockUnlock(cases[i].path); // first writes allocate; not measured
        FloorLockUnlock(cases[i].path);
    }

    const LoadWatch load;
    for (unsigned round = 0; round < options.sizeRounds; ++round) {
        for (unsigned k = 0; k < cases.size(); ++k) {
            SizeCase& c = cases[(round + k) % cases.size()];
            Interleaved(
                round + k, [&] { c.real.push_back(TimeIt([&] { RealLockUnlock(c.path); })); },
                [&] { c.floor.push_back(TimeIt([&] { FloorLockUnlock(c.path); })); });
        }
    }
    const std::string loadText = load.Text();
    for (unsigned i = 0; i < cases.size(); ++i)
        CheckBenchFile(cases[i].path, i + 1, cases[i].size, cases[i].sparseSize);

    std::printf("\nBy size, lock + unlock (%u rounds; %s):\n", options.sizeRounds, loadText.c_str());
    for (const SizeCase& c : cases) {
        std::printf("  %s\n", c.label.c_str());
        std::printf("    EncryptFile + DecryptFile %s\n", MedianAndSpread(c.real).c_str());
        std::printf("    floor                     %s   ratio %.3f\n", MedianAndSpread(c.floor).c_str(),
                    Median(c.real) / Median(c.floor));
    }
    const double difference = Median(cases[2].real) / Median(cases[0].real) - 1;
    const bool met = difference <= 0.10 && difference >= -0.10;
    std::printf("  5 GiB against 1 KiB: %+.1f%% (target within 10%%: %s)\n", difference * 100, Verdict(met));
    return met;
}

// A batch of many small files through quorvel-cli, against the floor in
// this process on the same files.
bool Batch(const Options& options, const std::string& dir)
{
    constexpr std::size_t kSize = 1024;
    const std::string folder = dir + "/batch";
    fs::create_directory(folder);
    const std::string keyFile = dir + "/key";
    std::ofstream(keyFile, std::ios::binary) << kKey;

    std::vector<std::string> paths;
    for (unsigned i = 0; i < options.batch; ++i) {
        paths.push_back(folder + "/f" + std::to_string(i));
        MakeBenchFile(paths.back(), i, kSize);
    }
    const KeyBlock block = MakeKeyBlock(kKey);
    for (const auto& path : paths) { // first writes allocate; not measured
        RunFloor(FloorEncrypt, path, block);
        RunFloor(FloorDecrypt, path, block);
    }
    // The cost of each file against the floor's: one file at a time, as the
    // floor does them (several at once: InFlight).
    const std::vector<std::string> oneAtATime = {"--jobs", "1"};
    const LoadWatch load;
    std::vector<double> cliLock, cliUnlock, floorLock, floorUnlock, roundRatios, starts, netRatios;
    for (unsigned round = 0; round < options.batchRounds; ++round) {
        // What starting the program costs, whatever it then does.
        std::vector<double> roundStarts;
        for (int i = 0; i < 3; ++i)
            roundStarts.push_back(TimeIt([&] { RunProgram({options.cli, "--version"}); }));
        starts.insert(starts.end(), roundStarts.begin(), roundStarts.end());
        Interleaved(
            round,
            [&] {
                cliLock.push_back(
                    TimeIt([&] { RunCliOnFiles(options.cli, "encrypt", keyFile, paths, oneAtATime); }));
                cliUnlock.push_back(
                    TimeIt([&] { RunCliOnFiles(options.cli, "decrypt", keyFile, paths, oneAtATime); }));
            },
            [&] {
                floorLock.push_back(TimeIt([&] {
                    for (auto& p : paths)
                        RunFloor(FloorEncrypt, p, block);
                }));
                floorUnlock.push_back(TimeIt([&] {
                    for (auto& p : paths)
                        RunFloor(FloorDecrypt, p, block);
                }));
            });
        const double cliRound = cliLock.back() + cliUnlock.back();
        const double floorRound = floorLock.back() + floorUnlock.back();
        roundRatios.push_back(cliRound / floorRound);
        netRatios.push_back((cliRound - 2 * Median(roundStarts)) / floorRound);
    }
    const std::string loadText = load.Text();
    for (unsigned i = 0; i < paths.size(); ++i)
        CheckBenchFile(paths[i], i, kSize);

    const double n = options.batch;
    auto perFile = [&](const std::vector<double>& totals) {
        std::vector<double> each;
        for (const double total : totals)
            each.push_back(total / n);
        return MedianAndSpread(each) + ", the whole batch " + Ms(Median(totals));
    };
    std::printf("\nBatch of %u files of 1 KiB through %s --jobs 1 (%u rounds; %s), per file:\n",
                options.batch, options.cli.c_str(), options.batchRounds, loadText.c_str());
    std::printf("  quorvel-cli encrypt %s\n", perFile(cliLock).c_str());
    std::printf("  quorvel-cli decrypt %s\n", perFile(cliUnlock).c_str());
    std::printf("  floor, lock         %s\n", perFile(floorLock).c_str());
    std::printf("  floor, unlock       %s\n", perFile(floorUnlock).c_str());
    std::printf("  quorvel-cli start   %s  (quorvel-cli --version, %zu runs)\n",
                MedianAndSpread(starts).c_str(), starts.size());
    // Each round's program and floor ran back to back: the median of the
    // rounds' own ratios is steadier than a ratio of medians while the
    // machine's load comes and goes.
    std::printf("  the whole batch, with the two starts (median of the rounds' ratios):\n");
    ReportRatio(Median(roundRatios), roundRatios, std::nullopt);
    std::printf("  the cost per file, the two starts taken out (median of the rounds' ratios):\n");
    return ReportRatio(Median(netRatios), netRatios, TargetRatio(dir));
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = RunOnFilesystems(argc, argv))
        return *status;
    const Options options = ParseOptions(argc, argv);
    try {
        WorkFolder folder(options.dir, "quorvel-bench");
        std::printf("quorvel-bench: lock + unlock with key \"%s\"\n", std::string(kKey).c_str());
        std::printf("machine: %s\n", Machine().c_str());
        std::printf("files in %s, on %s\n", folder.Path().c_str(), DescribeFilesystem(folder.Path()).c_str());
        std::fflush(stdout);

        bool met = EngineBench(options.cli, folder.Path(), options.engine);
        std::fflush(stdout);
        if (options.engineOnly != 0) {
            std::printf("\n%s\n", met ? "All targets met." : "Some targets NOT met.");
            return 0;
        }
        met = PerFile(options, folder.Path()) && met;
        std::fflush(stdout);
        met = BySize(options, folder.Path()) && met;
        std::fflush(stdout);
        if (options.cli.empty())
            std::printf("\nBatch through quorvel-cli skipped: no --cli PATH given.\n");
        else
            met = Batch(options, folder.Path()) && met;
        std::fflush(stdout);
        if (!options.cli.empty())
            met = InFlight(options.cli, folder.Path(), options.inFlight, options.inFlightRounds) && met;
        std::fflush(stdout);
        if (!options.cli.empty())
            met = Durable(options.cli, folder.Path(), options.durable, options.durableRounds) && met;
        std::printf("\n%s\n", met ? "All targets met." : "Some targets NOT met.");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvel-bench: %s\n", error.what());
        return 1;
    }
}
