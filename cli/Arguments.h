#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class Command { encrypt, decrypt };

// A command to run on files: quorvel-cli COMMAND [OPTIONS] [--] FILE...
struct RunRequest {
    Command command = Command::encrypt;
    // Where the key comes from: a file, "-" for standard input, or nothing
    // for a prompt at the terminal.
    std::optional<std::string> keyFile;
    bool verbose = false;
    // A folder named means every regular file under it (cli/Folders.h);
    // without it, a folder named is refused.
    bool recursive = false;
    // How many files to work on at once; 0 leaves it to the program.
    unsigned jobs = 0;
    // The files as given: views of the arguments, which outlive the request.
    std::vector<std::string_view> files;
};

// quorvel-cli mend [--dry-run] [--] [FILE...]: what an interrupted batch
// left, put right (or, dryRun, only said).
struct MendRequest {
    bool dryRun = false;
    std::vector<std::string_view> files;
};

struct HelpRequest {};
struct VersionRequest {};

// The command line cannot be used. The message names what is wrong; the
// hint says whether pointing at --help is worth it.
struct UsageError {
    std::string message;
    bool showHint = true;
};

using ParsedArguments = std::variant<RunRequest, HelpRequest, VersionRequest, UsageError, MendRequest>;

// Reads the arguments after the program name. The command word comes first
// (or --help, or --version); options may follow anywhere until "--", short
// options may be bundled ("-rvk FILE"), and a value may be attached
// ("-kFILE", "--key-file=FILE", "-j4", "--jobs=4"). Every other argument is a file, "-" included.
// The request's file names are views of args.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);
