/*
 * Compares ways to lock and unlock the same files: a floor that takes them one by one, the batch
 * engine in this process and, if a path to it is given, the command-line program. Each case gets a
 * folder of its own, an untimed floor pass, the timed rounds, one more batch sampled for
 * descriptors and memory, and a content check before the folder is removed. A Watch collects chunk
 * sizes over a lock batch and the unlock batch after it, so it has to be cleared between rounds.
 * Only the case of small files can change the result.
 */
#include "bench/Engine.h"

#include "bench/BenchFiles.h"
#include "bench/Floor.h"
#include "bench/Load.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "bench/Where.h"
#include "core/Batch.h"
#include "core/KeyBlock.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view kKey = "enginebk";
constexpr std::size_t kSmall = 4096;
// Written at both ends of a large file, the rest being a hole: 100 files of 1 GiB hold only 800
// KiB of written data.
constexpr std::size_t kLargeWritten = 4096;
constexpr std::uint64_t kLargeSize = std::uint64_t{1} << 30; // 1 GiB, sparse

using FloorStep = const char* (*)(const char*, const char*);

// Stops at the first file that fails; the step's return value names the failed call and errno
// gives the reason.
void FloorOnAll(FloorStep step, const std::vector<std::string>& paths, const KeyBlock& block)
{
    for (const std::string& path : paths)
        if (const char* failed = step(path.c_str(), block.data()))
            throw std::runtime_error(std::string("floor: ") + failed + " failed on " + path + ": "
                                     + std::strerror(errno));
}

// Counts the entries that do not begin with a dot, which leaves out "." and "..". With descriptors
// 0, 1 and 2 open, the walk also sees its own, counts 4 and returns 3. If the folder cannot be
// opened the result is 0.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(folder))
            count += entry->d_name[0] != '.';
        ::closedir(folder);
        --count; // the folder's own
    }
    return count;
}

// This process's resident memory, in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // After the six characters of the label come blanks, the number and a unit; stol skips the
    // blanks and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Counts the chunks and watches what the batch holds.
class Watch : public BatchObserver
{
public:
    // Once set, failed stays set for this object's life, so one test after a lock and an unlock
    // covers both.
    void Report(std::size_t, const BatchResult& result) override
    {
        if (result.outcome != BatchOutcome::done)
            failed = true;
    }
    // A chunk's size is known only when the next one starts. With 488 names and chunks starting at
    // 0, 32 and 160, this records 32 and 128, and Finish adds the last 328.
    void ChunkStarting(std::size_t first, std::size_t end) override
    {
        if (first > 0)
            sizes.push_back(first - m_last);
        m_last = first;
        (void)end;
    }
    // Must follow every batch: it records the last chunk and sets m_last back to 0 for the next
    // batch. The first call after Clear also fixes lockChunks, so the lock batch has to run before
    // the unlock batch.
    void Finish(std::size_t count)
    {
        sizes.push_back(count - m_last);
        m_last = 0;
        if (lockChunks == 0)
            lockChunks = sizes.size();
    }
    // Leaves failed alone, so that a failure is not forgotten. m_last needs no reset, as Finish
    // has already done it.
    void Clear()
    {
        sizes.clear();
        lockChunks = 0;
    }

    // Chunk sizes in the order they ran, the lock's first and then the unlock's.
    std::vector<std::size_t> sizes;
    std::size_t lockChunks = 0; // how many of sizes are the first batch's
    bool failed = false;

private:
    std::size_t m_last = 0;
};

// The highest rise seen above the level before the batch, not the process's total.
struct Held {
    std::size_t descriptors = 0;
    long memoryKiB = 0;
};

// Runs a batch while a thread looks at the descriptors and memory held.
// The looking (a walk of /proc/self/fd, of hundreds of entries while a
// chunk is held, every half millisecond) takes the kernel's time beside the
// batch's, so timed rounds run without it (watchHeld false).
Held RunWatched(const std::vector<std::string_view>& names, BatchOperation operation, Watch& watch,
                bool watchHeld)
{
    if (!watchHeld) {
        BatchOptions options;
        options.operation = operation;
        options.key = kKey;
        RunFileBatch(names, options, watch);
        watch.Finish(names.size());
        return {};
    }
    // The starting levels are read before the thread exists, so that what the thread itself adds
    // is not part of them.
    const std::size_t before = OpenDescriptors();
    const long memoryBefore = ResidentKiB();
    std::atomic<bool> done{false};
    Held held;
    // Only this thread writes held while it runs; the caller reads it after join().
    std::thread looker([&] {
        while (!done) {
            held.descriptors =
                std::max(held.descriptors, OpenDescriptors() - std::min(before, OpenDescriptors()));
            // held starts at 0, so memory falling below the starting level leaves the peak
            // unchanged. A peak shorter than the pause between two looks can be missed.
            held.memoryKiB = std::max(held.memoryKiB, ResidentKiB() - memoryBefore);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    BatchOptions options;
    options.operation = operation;
    options.key = kKey;
    RunFileBatch(names, options, watch);
    watch.Finish(names.size());
    // Has to come before join(), which would otherwise wait for a loop that never ends.
    done = true;
    looker.join();
    return held;
}

std::string Sizes(const std::vector<std::size_t>& sizes)
{
    // "32, 128, 512, 328" or, for many, the first few and the count.
    std::string text;
    for (std::size_t i = 0; i < sizes.size() && i < 8; ++i)
        text += (i ? ", " : "") + std::to_string(sizes[i]);
    // Eight sizes are still listed in full; from the ninth on, the count and the largest stand in
    // for the rest.
    if (sizes.size() > 8)
        text += std::string(", ... (").append(std::to_string(sizes.size())) + " chunks, largest "
            + std::to_string(*std::max_element(sizes.begin(), sizes.end())) + ")";
    return text;
}

// The target for 1,000 small files on this filesystem, if any.
std::optional<double> Target(const std::string& type)
{
    if (type == "ext4")
        return 0.20;
    if (type == "xfs" || type == "btrfs")
        return 0.10;
    if (type == "tmpfs")
        return 1.10;
    // With no target, the figures are printed but the result is not affected.
    return std::nullopt;
}

// One line of the table. size is what is written at each end of a file, and sparse the file's full
// length, or 0 for an ordinary file without a hole.
struct Case {
    std::string label;
    unsigned count;
    std::size_t size;
    std::uint64_t sparse;
    unsigned rounds;
};

} // namespace

bool EngineBench(const std::string& cli, const std::string& dir, const EngineBenchCounts& counts)
{
    const std::string description = DescribeFilesystem(dir);
    const std::string type = description.substr(0, description.find(' '));
    const KeyBlock block = MakeKeyBlock(kKey);
    const std::string keyFile = dir + "/engine-key";
    std::ofstream(keyFile, std::ios::binary) << kKey;
    bool met = true;
    std::printf("\nBatch engine against the durable floor one file after another (a sync after each step),\n"
                "quorvel-cli at its default without its two starts, on %s:\n",
                description.c_str());
    std::printf("  %-22s %12s %12s %12s %8s %9s  %s\n", "", "floor/file", "engine/file", "cli/file", "ratio",
                "cli ratio", "chunks; most held");
    // The case with many files runs a single round whatever counts.rounds says. A count of 0
    // leaves its case out.
    const std::vector<Case> cases = {
        {std::to_string(counts.small) + " x 4 KiB", counts.small, kSmall, 0, counts.rounds},
        {std::to_string(counts.many) + " x 4 KiB", counts.many, kSmall, 0, 1},
        {std::to_string(counts.large) + " x 1 GiB", counts.large, kLargeWritten, kLargeSize, counts.rounds},
    };
    for (const Case& c : cases) {
        if (c.count == 0)
            continue;
        // Gives names such as engine-1000-0; the sparse size keeps small and large cases of equal
        // count apart.
        const std::string folder = dir + std::string("/engine-").append(std::to_string(c.count))
            + std::string("-").append(std::to_string(c.sparse));
        std::filesystem::create_directory(folder);
        std::vector<std::string> paths;
        for (unsigned i = 0; i < c.count; ++i) {
            paths.push_back(folder + std::string("/f").append(std::to_string(i)));
            MakeBenchFile(paths.back(), i, c.size, c.sparse);
        }
        // These views point into the strings of paths, which must not change while names is in
        // use.
        const std::vector<std::string_view> names(paths.begin(), paths.end());
        // First writes allocate; not measured.
        FloorOnAll(FloorEncryptDurable, paths, block);
        FloorOnAll(FloorDecryptDurable, paths, block);
        const LoadWatch load;
        std::vector<double> floor, engine, program, ratios, cliRatios;
        Watch watch;
        Held held;
        for (unsigned round = 0; round < c.rounds; ++round) {
            const double f = TimeIt([&] {
                FloorOnAll(FloorEncryptDurable, paths, block);
                FloorOnAll(FloorDecryptDurable, paths, block);
            });
            // Drops the chunks of the round before, so the sizes printed later are those of the
            // last timed round.
            watch.Clear();
            const double e = TimeIt([&] {
                RunWatched(names, BatchOperation::encrypt, watch, false);
                RunWatched(names, BatchOperation::decrypt, watch, false);
            });
            // Tested after the clock has stopped, and before the round's times are recorded.
            if (watch.failed)
                throw std::runtime_error("engine: a file was not done in " + folder);
            floor.push_back(f);
            engine.push_back(e);
            ratios.push_back(e / f);
            if (!cli.empty()) {
                // Without its two starts (quorvel-cli --version), as the
                // floor in this process has none.
                const double start = TimeIt([&] { RunProgram({cli, "--version"}); });
                const double p = TimeIt([&] {
                    RunCliOnFiles(cli, "encrypt", keyFile, paths);
                    RunCliOnFiles(cli, "decrypt", keyFile, paths);
                });
                // The program is started once to lock and once to unlock, hence two starts. With p
                // = 0.50 s, a start of 0.01 s and a floor of 2.40 s, the ratio is 0.48 / 2.40 =
                // 0.20.
                program.push_back(p - 2 * start);
                cliRatios.push_back((p - 2 * start) / f);
            }
        }
        {
            // What a batch holds, in a round of its own, not timed.
            Watch looked;
            // Uses a separate Watch, so the chunk sizes of the timed rounds stay in watch for the
            // table. The larger peak of the two batches is kept.
            const Held locking = RunWatched(names, BatchOperation::encrypt, looked, true);
            const Held unlocking = RunWatched(names, BatchOperation::decrypt, looked, true);
            held.descriptors = std::max(locking.descriptors, unlocking.descriptors);
            held.memoryKiB = std::max(locking.memoryKiB, unlocking.memoryKiB);
            if (looked.failed)
                throw std::runtime_error("engine: a file was not done in " + folder);
        }
        for (unsigned i = 0; i < c.count; ++i)
            CheckBenchFile(paths[i], i, c.size, c.sparse);
        // Turns seconds for a whole case into microseconds per file: for 1000 files the factor is
        // 1000, so 2.4 s prints as 2400 us.
        const double perFile = 1e6 / c.count;
        // The lock's chunks (the unlock's, which may differ, follow them).
        const std::vector<std::size_t> lockChunks(watch.sizes.begin(),
                                                  watch.sizes.begin() + static_cast<long>(watch.lockChunks));
        // The temporary strings behind the c_str() calls live until this statement ends. Keeping
        // such a pointer in a variable beforehand would leave it dangling.
        std::printf("  %-22s %9.1f us %9.1f us %9s %8.3f %9s  %s; %zu descriptors, %ld KiB (%s)\n",
                    c.label.c_str(), Median(floor) * perFile, Median(engine) * perFile,
                    program.empty()
                        ? "-"
                        : (std::to_string(static_cast<int>(Median(program) * perFile)) + " us").c_str(),
                    Median(ratios),
                    cliRatios.empty() ? "-" : std::to_string(Median(cliRatios)).substr(0, 5).c_str(),
                    Sizes(lockChunks).c_str(), held.descriptors, held.memoryKiB, load.Text().c_str());
        // The test of sparse keeps out a large case that happens to have the same count. The
        // program's ratio decides if it was measured, otherwise the engine's does.
        if (c.count == counts.small && c.sparse == 0) {
            if (const std::optional<double> target = Target(type)) {
                const double ratio = Median(cliRatios.empty() ? ratios : cliRatios);
                const bool thisMet = ratio <= *target;
                std::printf("  %s, 1,000 small files: %.3f (target <= %.2f: %s)\n",
                            cliRatios.empty() ? "engine" : "quorvel-cli", ratio, *target,
                            thisMet ? "met" : "NOT MET");
                met = met && thisMet;
            }
        }
        std::filesystem::remove_all(folder);
    }
    return met;
}
