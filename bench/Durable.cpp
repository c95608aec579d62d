/*
 * Times the locking and unlocking of one set of small files by three variants: a floor that runs
 * in this process, and the command-line program with two sets of options. Every variant works on
 * the same files, so each must leave them unlocked for the next; their content is checked once
 * after the last round. The position in the list matters: ratios are taken against variant 0, the
 * floor, and the verdict reads variant 1, the program's default.
 */
#include "bench/Durable.h"

#include "bench/BenchFiles.h"
#include "bench/Floor.h"
#include "bench/Load.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "bench/Where.h"
#include "core/KeyBlock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kKey = "durable!";
constexpr std::size_t kSize = 4096;

using FloorStep = const char* (*)(const char*, const char*);

// A step returns null on success, else the name of the call that failed, with errno left set for
// the message. The first failure ends the walk, and later files are not touched.
void FloorOnEach(FloorStep step, const std::vector<std::string>& paths, const KeyBlock& block)
{
    for (const std::string& path : paths) {
        if (const char* failed = step(path.c_str(), block.data()))
            throw std::runtime_error(std::string("durable floor: ") + failed + " failed on " + path + ": "
                                     + std::strerror(errno));
    }
}

// The two functions refer to locals of Durable by reference, so a Variant must not outlive that
// call.
struct Variant {
    std::string label;
    std::function<void()> lockAll;
    std::function<void()> unlockAll;
    std::vector<double> seconds; // lock + unlock of all files, each round
};

} // namespace

bool Durable(const std::string& cli, const std::string& dir, unsigned count, unsigned rounds)
{
    const std::string folder = dir + "/durable";
    std::filesystem::create_directory(folder);
    const std::string keyFile = dir + "/durable-key";
    std::ofstream(keyFile, std::ios::binary) << kKey;
    std::vector<std::string> paths;
    for (unsigned i = 0; i < count; ++i) {
        paths.push_back(folder + "/f" + std::to_string(i));
        MakeBenchFile(paths.back(), i, kSize);
    }
    const KeyBlock block = MakeKeyBlock(kKey);
    std::vector<Variant> variants;
    variants.push_back({"durable floor, one file after another",
                        [&] { FloorOnEach(FloorEncryptDurable, paths, block); },
                        [&] { FloorOnEach(FloorDecryptDurable, paths, block); },
                        {}});
    // false comes first, which puts the program's default at index 1, where the verdict expects
    // it.
    for (const bool oneAtATime : {false, true}) {
        const std::vector<std::string> options =
            oneAtATime ? std::vector<std::string>{"--jobs", "1"} : std::vector<std::string>{};
        // options is copied into each function because it ends with this pass of the loop; the
        // other captures live as long as Durable runs.
        variants.push_back({oneAtATime ? "quorvel-cli --jobs 1" : "quorvel-cli (its default)",
                            [&, options] { RunCliOnFiles(cli, "encrypt", keyFile, paths, options); },
                            [&, options] { RunCliOnFiles(cli, "decrypt", keyFile, paths, options); },
                            {}});
    }
    variants[0].lockAll(); // first writes allocate; not measured
    variants[0].unlockAll();

    const LoadWatch load;
    std::vector<std::vector<double>> ratios(variants.size());
    for (unsigned round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < variants.size(); ++k) {
            // The starting variant moves on each round: 0, 1, 2, then 1, 2, 0, then 2, 0, 1. This
            // spreads the effect of running first or last over the variants.
            Variant& v = variants[(round + k) % variants.size()];
            v.seconds.push_back(TimeIt([&] {
                v.lockAll();
                v.unlockAll();
            }));
        }
        // Ratios wait until the whole round has run, because the floor may come last in it, as in
        // round 1. Each ratio compares times from the same round.
        for (std::size_t k = 0; k < variants.size(); ++k)
            ratios[k].push_back(variants[k].seconds.back() / variants[0].seconds.back());
    }
    const std::string loadText = load.Text();
    for (unsigned i = 0; i < paths.size(); ++i)
        CheckBenchFile(paths[i], i, kSize);

    const std::string description = DescribeFilesystem(folder);
    // The type is the text before the first space, or the whole description if it has none.
    const std::string type = description.substr(0, description.find(' '));
    std::printf("\nDurable floor: lock + unlock of %u files of 4 KiB on %s (%u rounds; %s), per file:\n",
                count, description.c_str(), rounds, loadText.c_str());
    for (std::size_t k = 0; k < variants.size(); ++k) {
        std::vector<double> each;
        // Seconds for all files become microseconds for one: 0.5 s for 1000 files gives 500. count
        // must be above 0.
        for (const double total : variants[k].seconds)
            each.push_back(total / count * 1e6);
        std::printf("  %-38s %8.1f us  (middle half %.1f - %.1f)", variants[k].label.c_str(), Median(each),
                    Quantile(each, 0.25), Quantile(each, 0.75));
        if (k > 0)
            std::printf("  ratio %.3f (rounds %.3f - %.3f)", Median(ratios[k]), Quantile(ratios[k], 0),
                        Quantile(ratios[k], 1));
        std::printf("\n");
    }
    if (type == "tmpfs" || type == "ramfs") {
        std::printf("  (in memory: no target)\n");
        return true;
    }
    // If the floor takes 0.50 s and the default 0.08 s, the ratio is 0.16: within the target on
    // ext4, but over it on other disks.
    const double target = type == "ext4" ? 0.20 : 0.10;
    const bool met = Median(ratios[1]) <= target;
    std::printf("  quorvel-cli's default against the durable floor: target <= %.2f: %s\n", target,
                met ? "met" : "NOT MET");
    return met;
}
