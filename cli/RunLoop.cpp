#include "cli/RunLoop.h"

#include "cli/Interruptions.h"
#include "cli/Output.h"
#include "cli/ShellQuote.h"
#include "cli/Usage.h"
#include "core/FailureText.h"
#include "core/FileLock.h"
#include "core/Messages.h"

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <string>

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

// A file name as the messages show it: as given, or, when that could break
// the line or reach the terminal as a control sequence, in the shell's
// $'...' form. Allocates only for such a name.
class ShownName
{
public:
    explicit ShownName(std::string_view path)
        : m_escaped(ShowsAsItIs(path) ? std::string() : ShellEscaped(path))
        , m_shown(m_escaped.empty() ? path : std::string_view(m_escaped))
    {
    }
    ShownName(const ShownName&) = delete;
    ShownName& operator=(const ShownName&) = delete;

    std::string_view View() const { return m_shown; }

private:
    std::string m_escaped;
    std::string_view m_shown;
};

void ReportProblem(std::string_view name, std::string_view message)
{
    PrintLine(stderr, {kProgramName, ": ", name, ": ", message});
}

// Says, after the last file done, that the files after it were not touched.
void ReportInterruption(std::string_view lastDone, std::size_t untouched)
{
    const std::string message = untouched == 1
        ? std::string("interrupted; the file after it was left as it was")
        : "interrupted; the " + std::to_string(untouched) + " files after it were left as they were";
    ReportProblem(ShownName(lastDone).View(), message);
}

} // namespace

int ProcessFiles(Command command, std::string_view key, const std::vector<std::string_view>& files,
                 bool verbose)
{
    int status = 0;
    std::string path; // one buffer for every name: no allocation per file
    for (std::size_t i = 0; i < files.size(); ++i) {
        path.assign(files[i]);
        bool refused = false;
        bool failed = false;
        try {
            if (command == Command::encrypt)
                EncryptFile(path, key);
            else
                refused = DecryptFile(path, key) == DecryptResult::invalidKey;
        } catch (...) {
            // Named as the user gave it, also where the error carries the full path.
            const ShownName name(path);
            ReportProblem(name.View(), DescribeFailure(std::current_exception(), name.View()).text);
            status = 1;
            failed = true;
        }
        if (refused) {
            ReportProblem(ShownName(path).View(), Messages::kInvalidKey);
            status = 1;
        } else if (verbose && !failed) {
            PrintLine(stdout,
                      {command == Command::encrypt ? "encrypted " : "decrypted ", ShownName(path).View()});
        }
        // A stop or an end that came while the file was changed is acted on
        // now that it is whole and what became of it has been said.
        if (EndRequested()) {
            if (i + 1 < files.size())
                ReportInterruption(path, files.size() - i - 1);
            return EndAsRequested();
        }
    }
    return status;
}

} // namespace cli
