#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the run over the files needs of the system to work on several files
// at once (cli/posix, cli/win).

// How many files to work on at once when the user has not said: as many as
// can wait for the disk together, up to a bound, where the filesystem makes
// a file wait for the disk; 1 where it does not (a filesystem in memory),
// since threads would then only share the processor.
unsigned DefaultJobs(const std::vector<std::string_view>& files);

// A file whatever name it goes by: two names of one file (a hard link, a
// symbolic link, the same name twice) give the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (following symbolic links); nothing when
// it cannot be looked at.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// Runs start, which starts the threads that work on the files, so that
// those threads never receive the signals the program acts on between
// files: they are left to the thread that reports (Interruptions.h).
void StartWorkers(const std::function<void()>& start);
