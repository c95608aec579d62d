/*
 * Turns the argument list into one ParsedArguments value: a request to run, mend, show help or
 * version, or a usage error. ParseArguments settles the first argument, passes mend to its own
 * loop, and for encrypt or decrypt walks the rest, handing options to the long or short parser.
 * Those parsers share the caller's index and move it past a value taken from the next argument.
 * Parsing stops at the first error, help or version request, so the order of arguments decides
 * which one is returned.
 */
#include "cli/Arguments.h"

#include "cli/Usage.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kKeyFileLong = "--key-file";
constexpr std::string_view kVerboseLong = "--verbose";
constexpr std::string_view kJobsLong = "--jobs";
constexpr std::string_view kRecursiveLong = "--recursive";

// More threads than this only wait on one another, even on a slow share.
constexpr unsigned kMostJobs = 256;

UsageError MissingKeyFile(std::string_view option)
{
    return {"option " + Quoted(option) + " needs a file name"};
}

// The number of files at once, from the option's value.
std::optional<UsageError> SetJobs(std::string_view option, std::string_view value, RunRequest& request)
{
    unsigned jobs = 0;
    // At most three characters count, so an accepted value cannot overflow: "256" runs 2, 25, 256.
    // Leading zeros use up characters: "008" gives 8, "0008" is refused.
    bool valid = !value.empty() && value.size() <= 3;
    for (const char digit : value) {
        valid = valid && digit >= '0' && digit <= '9';
        // The sum goes on after a bad character or past three digits; being unsigned it can only
        // wrap, and valid is already false by then.
        jobs = jobs * 10 + static_cast<unsigned>(digit - '0');
    }
    // Zero is refused because 0 in the request means that the user named no number.
    if (!valid || jobs < 1 || jobs > kMostJobs)
        return UsageError{"option " + Quoted(option) + " needs a number from 1 to "
                          + std::to_string(kMostJobs)};
    request.jobs = jobs;
    return std::nullopt;
}

// Parses one long option at args[i]; may consume args[i + 1] as its value.
std::optional<UsageError> ParseLongOption(const std::vector<std::string_view>& args, std::size_t& i,
                                          RunRequest& request, std::optional<ParsedArguments>& early)
{
    const std::string_view arg = args[i];
    const std::size_t equals = arg.find('=');
    // Without '=', find gives npos and substr takes the whole argument; "--jobs=4" splits at index
    // 6 into "--jobs" and "4".
    const std::string_view name = arg.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;

    if (name == kKeyFileLong) {
        std::string value;
        if (hasValue) {
            value = std::string(arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // Advancing i keeps the caller's loop from reading the value again as a file or
            // option. The next argument is taken whatever it looks like: after "--key-file",
            // "--verbose" is a file name.
            value = std::string(args[++i]);
        } else {
            return MissingKeyFile(kKeyFileLong);
        }
        // Catches "--key-file=" and an empty next argument alike, so a keyFile that is set is not
        // empty.
        if (value.empty())
            return MissingKeyFile(kKeyFileLong);
        request.keyFile = std::move(value);
        return std::nullopt;
    }
    if (name == kJobsLong) {
        if (hasValue)
            return SetJobs(kJobsLong, arg.substr(equals + 1), request);
        if (i + 1 < args.size())
            return SetJobs(kJobsLong, args[++i], request);
        return SetJobs(kJobsLong, {}, request);
    }
    if (name == kVerboseLong || name == kRecursiveLong || name == "--help" || name == "--version") {
        // hasValue is true even for "--verbose=", so an empty value is refused too.
        if (hasValue)
            return UsageError{"option " + Quoted(name) + " takes no value"};
        if (name == kVerboseLong)
            request.verbose = true;
        else if (name == kRecursiveLong)
            request.recursive = true;
        else if (name == "--help")
            early = HelpRequest{};
        else
            early = VersionRequest{};
        return std::nullopt;
    }
    return UsageError{"unknown option " + Quoted(name)};
}

// Parses a bundle of short options at args[i] ("-v", "-vk FILE", "-kFILE").
std::optional<UsageError> ParseShortOptions(const std::vector<std::string_view>& args, std::size_t& i,
                                            RunRequest& request)
{
    const std::string_view arg = args[i];
    for (std::size_t j = 1; j < arg.size(); ++j) {
        const char option = arg[j];
        if (option == 'v') {
            request.verbose = true;
        } else if (option == 'r') {
            request.recursive = true;
        } else if (option == 'k') {
            std::string value;
            // What follows the letter in the bundle is its value: "-kv" names the file "v" and
            // leaves verbose alone. Only when k ends the bundle is the next argument taken.
            if (j + 1 < arg.size())
                value = std::string(arg.substr(j + 1));
            else if (i + 1 < args.size())
                value = std::string(args[++i]);
            else
                return MissingKeyFile("-k");
            if (value.empty())
                return MissingKeyFile("-k");
            request.keyFile = std::move(value);
            return std::nullopt;
        } else if (option == 'j') {
            if (j + 1 < arg.size())
                return SetJobs("-j", arg.substr(j + 1), request);
            if (i + 1 < args.size())
                return SetJobs("-j", args[++i], request);
            return SetJobs("-j", {}, request);
        } else {
            return UsageError{"unknown option " + Quoted(std::string("-") + option)};
        }
    }
    return std::nullopt;
}

// mend [--dry-run] [--] [FILE...]: no key, no other option.
ParsedArguments ParseMend(const std::vector<std::string_view>& args)
{
    MendRequest request;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" and an empty argument are shorter than two characters and count as files; the
        // length test comes first, so an empty one is not indexed.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            request.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--dry-run" || arg == "-n") {
            request.dryRun = true;
        } else if (arg == "--help") {
            return HelpRequest{};
        } else if (arg == "--version") {
            return VersionRequest{};
        } else {
            const std::string_view name = arg.substr(0, arg.find('='));
            return UsageError{"option " + Quoted(name) + " is not one of mend's: it takes only --dry-run"};
        }
    }
    // Unlike a run request, this one may leave with no files.
    return request;
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args)
{
    if (args.empty())
        return UsageError{"missing command: encrypt or decrypt"};

    const std::string_view first = args.front();
    if (first == "--help")
        return HelpRequest{};
    if (first == "--version")
        return VersionRequest{};

    if (first == "mend")
        return ParseMend(args);
    RunRequest request;
    if (first == "encrypt") {
        request.command = Command::encrypt;
    } else if (first == "decrypt") {
        request.command = Command::decrypt;
    } else if (first.size() > 1 && first[0] == '-') {
        // An option before the command is an error in any case. It is parsed into throwaway
        // objects only to choose the message: "--jobs 0" gets the one about the range, "-v" the
        // one about the missing command.
        std::optional<ParsedArguments> ignored;
        std::size_t i = 0;
        RunRequest scratch;
        const std::optional<UsageError> error = first[1] == '-' ? ParseLongOption(args, i, scratch, ignored)
                                                                : ParseShortOptions(args, i, scratch);
        if (error)
            return *error;
        return UsageError{"missing command: the command (encrypt or decrypt) comes before " + Quoted(first)};
    } else {
        return UsageError{"unknown command " + Quoted(first) + ": use encrypt or decrypt"};
    }

    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            request.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<ParsedArguments> early;
        const std::optional<UsageError> error =
            arg[1] == '-' ? ParseLongOption(args, i, request, early) : ParseShortOptions(args, i, request);
        if (error)
            return *error;
        if (early)
            return *early;
    }

    // Checked only after the loop, so "encrypt --help" without a file still returns help.
    if (request.files.empty())
        return UsageError{"no file given"};
    return request;
}
