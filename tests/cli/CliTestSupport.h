#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);

// The argument vector that runs the built quorvel-cli with args: storage
// holds the texts the result points into.
std::vector<char*> CliArgv(const std::vector<std::string>& args, std::vector<std::string>& storage);

// How a run of the real quorvel-cli ended.
struct Outcome
{
    int status = -1;        // exit status, or -1 when it did not exit normally
    std::string out;        // standard output
    std::string err;        // standard error
};

// Runs the built quorvel-cli with args in directory cwd. Standard input is
// a pipe holding stdinData, or /dev/null when there is none: never a
// terminal.
Outcome RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
               const std::optional<std::string>& stdinData = std::nullopt);

} // namespace clitest
