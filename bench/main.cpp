// quorvel-bench: what locking and unlocking costs, held against the bare
// system calls that the work needs at least, on real files.
//
//   quorvel-bench [--dir DIR] [--cli PATH] [--files N] [--rounds N]
//                 [--size-rounds N] [--batch N] [--batch-rounds N]
//
// The files live in a fresh folder under DIR (default /var/tmp), which is
// removed at the end. The variants are measured interleaved, alternating
// which goes first, so that drift of the machine hits them alike; figures are
// medians.

#include "bench/BenchFiles.h"
#include "bench/Floor.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "bench/Where.h"
#include "core/FileLock.h"
#include "core/KeyBlock.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "benchkey";
static_assert(kKey.size() == kKeyLength, "encrypt takes only a whole key");

struct Options {
    std::string dir = "/var/tmp";
    std::string cli;
    unsigned files = 200;
    unsigned rounds = 10;
    unsigned sizeRounds = 100;
    unsigned batch = 10000;
    unsigned batchRounds = 3;
};

[[noreturn]] void Usage(const std::string& message)
{
    std::fprintf(stderr,
                 "quorvel-bench: %s\n"
                 "usage: quorvel-bench [--dir DIR] [--cli PATH] [--files N] [--rounds N]\n"
                 "                     [--size-rounds N] [--batch N] [--batch-rounds N]\n",
                 message.c_str());
    std::exit(2);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            Usage("option " + name + " needs a value");
        const std::string value = argv[++i];
        auto count = [&]() {
            char* end = nullptr;
            const unsigned long n = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n == 0 || n > 1000000)
                Usage("option " + name + " needs a count from 1 to 1000000");
            return static_cast<unsigned>(n);
        };
        if (name == "--dir")
            options.dir = value;
        else if (name == "--cli")
            options.cli = value;
        else if (name == "--files")
            options.files = count();
        else if (name == "--rounds")
            options.rounds = count();
        else if (name == "--size-rounds")
            options.sizeRounds = count();
        else if (name == "--batch")
            options.batch = count();
        else if (name == "--batch-rounds")
            options.batchRounds = count();
        else
            Usage("unknown option " + name);
    }
    return options;
}

// A fresh folder, removed with everything in it when the benchmark ends.
class WorkFolder
{
public:
    explicit WorkFolder(const std::string& parent)
    {
        std::string pattern = parent + "/quorvel-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder under " + parent + ": " + std::strerror(errno));
        m_path = pattern;
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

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

void RealLockUnlock(const std::string& path)
{
    EncryptFile(path, kKey);
    if (DecryptFile(path, kKey) == DecryptResult::invalidKey)
        throw std::runtime_error("key refused: " + path);
}

void FloorLockUnlock(const std::string& path)
{
    const KeyBlock block = MakeKeyBlock(kKey);
    FloorEncrypt(path, block);
    FloorDecrypt(path, block);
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
    std::snprintf(text, sizeof text, "%8.3f ms", seconds * 1e3);
    return text;
}

const char* Verdict(bool met)
{
    return met ? "met" : "NOT MET";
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
    std::vector<double> real, floor;
    for (unsigned round = 0; round < options.rounds; ++round)
        for (unsigned i = 0; i < paths.size(); ++i)
            Interleaved(
                round + i, [&] { real.push_back(TimeIt([&] { RealLockUnlock(paths[i]); })); },
                [&] { floor.push_back(TimeIt([&] { FloorLockUnlock(paths[i]); })); });
    for (unsigned i = 0; i < paths.size(); ++i)
        CheckBenchFile(paths[i], i, sizes[i]);

    const double ratio = Median(real) / Median(floor);
    std::printf("\nPer file, lock + unlock (%u files of 64 KiB + 100..3100 bytes, %u rounds, "
                "%zu samples each):\n",
                options.files, options.rounds, real.size());
    std::printf("  EncryptFile + DecryptFile   %s\n", Ms(Median(real)).c_str());
    std::printf("  floor: bare system calls    %s\n", Ms(Median(floor)).c_str());
    std::printf("  ratio %.3f (target <= 1.2: %s)\n", ratio, Verdict(ratio <= 1.2));
    return ratio <= 1.2;
}

// The same on a small file and a huge sparse one: the size must not matter.
// The huge file's last block holds data like the small file's, so that both
// appends land in an allocated block and only the size differs.
bool BySize(const Options& options, const std::string& dir)
{
    constexpr std::size_t kSmall = 1024;
    constexpr std::uint64_t kHuge = (5ULL << 30) + kSmall;
    const std::string small = dir + "/small", huge = dir + "/huge";
    MakeBenchFile(small, 1, kSmall);
    MakeBenchFile(huge, 2, kSmall, kHuge);
    for (const auto& path : {small, huge}) { // first writes allocate; not measured
        RealLockUnlock(path);
        FloorLockUnlock(path);
    }

    std::vector<double> smallTimes, hugeTimes, smallFloor, hugeFloor;
    for (unsigned round = 0; round < options.sizeRounds; ++round) {
        Interleaved(
            round, [&] { smallTimes.push_back(TimeIt([&] { RealLockUnlock(small); })); },
            [&] { hugeTimes.push_back(TimeIt([&] { RealLockUnlock(huge); })); });
        Interleaved(
            round, [&] { smallFloor.push_back(TimeIt([&] { FloorLockUnlock(small); })); },
            [&] { hugeFloor.push_back(TimeIt([&] { FloorLockUnlock(huge); })); });
    }
    CheckBenchFile(small, 1, kSmall);
    CheckBenchFile(huge, 2, kSmall, kHuge);

    const double difference = Median(hugeTimes) / Median(smallTimes) - 1;
    std::printf("\nBy size, lock + unlock (%u rounds):\n", options.sizeRounds);
    std::printf("  1 KiB file           %s   (floor %s)\n", Ms(Median(smallTimes)).c_str(),
                Ms(Median(smallFloor)).c_str());
    std::printf("  5 GiB + 1 KiB sparse %s   (floor %s)\n", Ms(Median(hugeTimes)).c_str(),
                Ms(Median(hugeFloor)).c_str());
    std::printf("  5 GiB against 1 KiB: %+.1f%% (target within 10%%: %s)\n", difference * 100,
                Verdict(difference <= 0.10 && difference >= -0.10));
    return difference <= 0.10 && difference >= -0.10;
}

// A batch of many small files through quorvel-cli, against the floor in
// this process on the same files.
void Batch(const Options& options, const std::string& dir)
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
        FloorEncrypt(path, block);
        FloorDecrypt(path, block);
    }
    std::vector<double> cliLock, cliUnlock, floorLock, floorUnlock;
    for (unsigned round = 0; round < options.batchRounds; ++round) {
        Interleaved(
            round,
            [&] {
                cliLock.push_back(TimeIt([&] { RunCliOnFiles(options.cli, "encrypt", keyFile, paths); }));
                cliUnlock.push_back(TimeIt([&] { RunCliOnFiles(options.cli, "decrypt", keyFile, paths); }));
            },
            [&] {
                floorLock.push_back(TimeIt([&] {
                    for (auto& p : paths)
                        FloorEncrypt(p, block);
                }));
                floorUnlock.push_back(TimeIt([&] {
                    for (auto& p : paths)
                        FloorDecrypt(p, block);
                }));
            });
    }
    for (unsigned i = 0; i < paths.size(); ++i)
        CheckBenchFile(paths[i], i, kSize);

    const double n = options.batch;
    const double cliTotal = Median(cliLock) + Median(cliUnlock);
    const double floorTotal = Median(floorLock) + Median(floorUnlock);
    std::printf("\nBatch of %u files of 1 KiB through %s (%u rounds):\n", options.batch, options.cli.c_str(),
                options.batchRounds);
    std::printf("  quorvel-cli encrypt   %8.3f s  (%s per file)\n", Median(cliLock),
                Ms(Median(cliLock) / n).c_str());
    std::printf("  quorvel-cli decrypt   %8.3f s  (%s per file)\n", Median(cliUnlock),
                Ms(Median(cliUnlock) / n).c_str());
    std::printf("  floor, lock           %8.3f s  (%s per file)\n", Median(floorLock),
                Ms(Median(floorLock) / n).c_str());
    std::printf("  floor, unlock         %8.3f s  (%s per file)\n", Median(floorUnlock),
                Ms(Median(floorUnlock) / n).c_str());
    std::printf("  ratio, lock + unlock: %.3f\n", cliTotal / floorTotal);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    try {
        WorkFolder folder(options.dir);
        std::printf("quorvel-bench: lock + unlock with key \"%s\"\n", std::string(kKey).c_str());
        std::printf("machine: %s\n", Machine().c_str());
        std::printf("files in %s, on %s\n", folder.Path().c_str(), DescribeFilesystem(folder.Path()).c_str());
        std::fflush(stdout);

        bool met = PerFile(options, folder.Path());
        std::fflush(stdout);
        met = BySize(options, folder.Path()) && met;
        std::fflush(stdout);
        if (options.cli.empty())
            std::printf("\nBatch through quorvel-cli skipped: no --cli PATH given.\n");
        else
            Batch(options, folder.Path());
        std::printf("\n%s\n", met ? "All targets met." : "Some targets NOT met.");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvel-bench: %s\n", error.what());
        return 1;
    }
}
