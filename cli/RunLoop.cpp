#include "cli/RunLoop.h"

#include "cli/Output.h"
#include "cli/Usage.h"
#include "core/FailureText.h"
#include "core/FileLock.h"
#include "core/Messages.h"

#include <cstdio>
#include <exception>
#include <initializer_list>

namespace cli {

namespace {

// Writes one line and flushes it, so that standard output and standard
// error keep their order when they go to the same place. Allocates nothing.
void PrintLine(std::FILE* stream, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        WriteText(stream, part);
    WriteText(stream, "\n");
    std::fflush(stream);
}

void ReportProblem(std::string_view path, std::string_view message)
{
    PrintLine(stderr, {kProgramName, ": ", path, ": ", message});
}

} // namespace

int ProcessFiles(Command command, std::string_view key, const std::vector<std::string>& files, bool verbose)
{
    int status = 0;
    for (const std::string& path : files) {
        bool refused = false;
        try {
            if (command == Command::encrypt)
                EncryptFile(path, key);
            else
                refused = DecryptFile(path, key) == DecryptResult::invalidKey;
        } catch (...) {
            // Named as the user gave it, also where the error carries the full path.
            ReportProblem(path, DescribeFailure(std::current_exception(), path).text);
            status = 1;
            continue;
        }
        if (refused) {
            ReportProblem(path, Messages::kInvalidKey);
            status = 1;
        } else if (verbose) {
            PrintLine(stdout, {command == Command::encrypt ? "encrypted " : "decrypted ", path});
        }
    }
    return status;
}

} // namespace cli
