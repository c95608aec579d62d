// quorvel-journal-bench: what the journal of a batch costs. Lock + unlock of
// many small files through quorvel-cli's own run over the files (the batch
// engine, in this process), with the journal and without it, round after
// round, each round's two back to back; the target is the median of the
// rounds' ratios within 1.05. --without-journal measures only the batch
// without it (the program itself always keeps one).

#include "bench/BenchFiles.h"
#include "bench/Stats.h"
#include "bench/Where.h"
#include "bench/WorkFolder.h"
#include "cli/ProcessFiles.h"
#include "core/JournalFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kKey = "jrnlcost";
constexpr std::size_t kSize = 4096;
constexpr double kTarget = 1.05;

struct JournalBenchOptions {
    std::string dir = "/var/tmp";
    unsigned files = 1000;
    unsigned rounds = 11;
    // 0 leaves the number to the default, so --jobs, unlike --files and --rounds, is not raised to
    // 1.
    unsigned jobs = 0;
    bool withJournal = true;
};

[[noreturn]] void Usage(const char* message)
{
    std::fprintf(stderr,
                 "quorvel-journal-bench: %s\n"
                 "usage: quorvel-journal-bench [--dir DIR] [--files N] [--rounds N] [--jobs N]\n"
                 "                             [--without-journal]\n",
                 message);
    std::exit(2);
}

// Reads a decimal count or ends the program through Usage. Empty text leaves end at text, "12x"
// leaves it at the x, and a number too big for unsigned long comes back as ULONG_MAX, above the
// limit, so all three are refused. 0 passes; the caller decides what it means.
unsigned Count(const char* text)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value > 1000000)
        Usage("a count is a whole number up to 1000000");
    return static_cast<unsigned>(value);
}

// Must run before main makes its work folder: Usage leaves through std::exit, which does not run
// the destructors of main's locals.
JournalBenchOptions Parse(int argc, char** argv)
{
    JournalBenchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--without-journal") {
            options.withJournal = false;
            continue;
        }
        // Every option but --without-journal takes a value, so an unknown name in last place is
        // reported as lacking one.
        if (i + 1 >= argc)
            Usage("an option needs its value");
        const char* value = argv[++i];
        // Files and rounds are raised to at least 1, since Us divides by the files and the medians
        // need a sample.
        if (arg == "--dir")
            options.dir = value;
        else if (arg == "--files")
            options.files = std::max(1u, Count(value));
        else if (arg == "--rounds")
            options.rounds = std::max(1u, Count(value));
        else if (arg == "--jobs")
            options.jobs = Count(value);
        else
            Usage("unknown option");
    }
    return options;
}

// One lock and one unlock of every file; seconds.
double LockAndUnlock(const std::vector<std::string_view>& files, unsigned jobs, bool journal)
{
    return TimeIt([&] {
        // A failed lock skips the unlock, and the exception leaves TimeIt before it returns a
        // time, so a failed batch never becomes a sample.
        if (ProcessFiles(Command::encrypt, kKey, files, false, jobs, 0, journal) != 0
            || ProcessFiles(Command::decrypt, kKey, files, false, jobs, 0, journal) != 0)
            throw std::runtime_error("a file was not locked and unlocked");
    });
}

std::string Us(double seconds, unsigned files)
{
    // Spreads a batch's time over its files: 0.05 s for 1000 files gives "50.0 us".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6 / files);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const JournalBenchOptions options = Parse(argc, argv);
    try {
        WorkFolder folder(options.dir, "quorvel-journal-bench");
        std::vector<std::string> paths;
        for (unsigned i = 0; i < options.files; ++i) {
            paths.push_back(folder.Path() + "/f" + std::to_string(i));
            MakeBenchFile(paths.back(), i, kSize);
        }
        // The views point into the strings in paths, which must not be changed or added to from
        // here on.
        const std::vector<std::string_view> files(paths.begin(), paths.end());
        const std::string journals = JournalFolder().value_or("(none)");
        std::printf("quorvel-journal-bench: lock + unlock of %u files of 4 KiB, --jobs %u (0: the default)\n",
                    options.files, options.jobs);
        std::vector<double> with, without, ratios;
        LockAndUnlock(files, options.jobs, options.withJournal); // warm-up; makes the journal's folder
        // Described only after the warm-up, which may just have made the journal's folder.
        std::printf("files on %s\njournal in %s, on %s\n", DescribeFilesystem(folder.Path()).c_str(),
                    journals.c_str(), DescribeFilesystem(journals).c_str());
        for (unsigned round = 0; round < options.rounds; ++round) {
            // Which goes first changes from round to round.
            const bool journalFirst = round % 2 == 0;
            // With --without-journal, a stays 0 and is not stored, so no ratio is taken from it.
            double a = 0, b = 0;
            if (options.withJournal && journalFirst)
                a = LockAndUnlock(files, options.jobs, true);
            // This run stands between the two conditional ones, of which at most one is taken: the
            // journal's batch comes before it in even rounds and after it in odd ones, so drift
            // does not favour one side.
            b = LockAndUnlock(files, options.jobs, false);
            if (options.withJournal && !journalFirst)
                a = LockAndUnlock(files, options.jobs, true);
            without.push_back(b);
            if (options.withJournal) {
                with.push_back(a);
                // Paired by round, so that load slowing both runs alike cancels out: 0.104 s with
                // the journal against 0.100 s without gives 1.04, within kTarget.
                ratios.push_back(a / b);
            }
        }
        // Outside the timings, checks each file once after all the rounds.
        for (unsigned i = 0; i < options.files; ++i)
            CheckBenchFile(paths[i], i, kSize);
        std::printf("  without the journal: %s a file (median of %u rounds)\n",
                    Us(Median(without), options.files).c_str(), options.rounds);
        if (!options.withJournal)
            return 0;
        std::printf("  with the journal:    %s a file\n", Us(Median(with), options.files).c_str());
        const double ratio = Median(ratios);
        std::printf("  ratio (median of the rounds' ratios): %.3f, from %.3f to %.3f; target %.2f: %s\n",
                    ratio, Quantile(ratios, 0), Quantile(ratios, 1), kTarget,
                    ratio <= kTarget ? "met" : "NOT met");
        // A missed target is only printed and still exits 0; status 1 stands for an exception, 2
        // for wrong usage.
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvel-journal-bench: %s\n", error.what());
        return 1;
    }
}
