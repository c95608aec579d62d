/*
 * Reads a benchmark's command line as pairs of name and value: --dir and --cli go straight into
 * options, while other names are looked up in the caller's counts and their values go through
 * ParseCount. Errors end in ExitWithUsage, which does not return, so the code after each check
 * relies on it having passed.
 */
#include "bench/Options.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A whole number from 1 to 1,000,000, or nothing.
std::optional<unsigned> ParseCount(const std::string& text)
{
    char* end = nullptr;
    const unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // "12x" leaves *end at the x, and an overflow gives ULONG_MAX, which the upper limit refuses.
    if (text.empty() || *end != '\0' || n == 0 || n > 1000000)
        return std::nullopt;
    return static_cast<unsigned>(n);
}

} // namespace

void ExitWithUsage(const BenchUsage& usage, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nusage: %s", usage.program, message.c_str(), usage.usage);
    std::exit(2);
}

void ParseBenchOptions(const BenchUsage& usage, int argc, char** argv, BenchOptions& options,
                       std::initializer_list<CountOption> counts)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            ExitWithUsage(usage, "option " + name + " needs a value");
        // The next argument is taken whatever it looks like: "--dir --cli" sets dir to "--cli".
        const std::string value = argv[++i];
        if (name == "--dir") {
            options.dir = value;
            continue;
        }
        if (name == "--cli") {
            options.cli = value;
            continue;
        }
        const CountOption* count = nullptr;
        for (const CountOption& option : counts) {
            if (option.name == name)
                count = &option;
        }
        if (count == nullptr)
            ExitWithUsage(usage, "unknown option " + name);
        const std::optional<unsigned> n = ParseCount(value);
        if (!n)
            ExitWithUsage(usage, "option " + name + " needs a count from 1 to 1000000");
        *count->value = *n;
    }
}
