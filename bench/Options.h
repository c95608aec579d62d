#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// What every benchmark is given: where its files live (a fresh folder under
// dir) and, when it measures quorvel-cli, the program.
struct BenchOptions {
    std::string dir = "/var/tmp";
    std::string cli;
};

// A count a benchmark takes as "--name N", a whole number from 1 to
// 1,000,000, and the place its value goes; it keeps its default unless given.
struct CountOption {
    std::string_view name;
    unsigned* value;
};

// How a benchmark is called: its name and the usage it shows (what follows
// "usage: ", its lines ending in a newline).
struct BenchUsage {
    const char* program;
    const char* usage;
};

// Shows "PROGRAM: MESSAGE" and the usage on stderr and exits with status 2.
[[noreturn]] void ExitWithUsage(const BenchUsage& usage, const std::string& message);

// Reads --dir DIR, --cli PATH and the counts, each option followed by its
// value, into options and the counts' places; anything else ends the
// program through ExitWithUsage.
void ParseBenchOptions(const BenchUsage& usage, int argc, char** argv, BenchOptions& options,
                       std::initializer_list<CountOption> counts);
