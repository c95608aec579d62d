// Several files at once on POSIX systems: the filesystem's kind from
// statfs, a file's identity from stat, and worker threads that hold the
// signals for good.

#include "cli/Jobs.h"

#include "SignalHold.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>

namespace {

// On a disk or a network share a file's sync waits for the device or the
// server, and the waits of 16 files overlap well (the journal commits them
// together); more add little and cost threads.
constexpr unsigned kDiskJobs = 16;

// Whether the filesystem holding path keeps its files in memory, where a
// sync costs nothing to wait for.
bool InMemory(const std::string& path)
{
    struct statfs fs = {};
    if (::statfs(path.c_str(), &fs) != 0) {
        // The file itself may be missing: its folder tells.
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "."
            : slash == 0                                      ? "/"
                                                              : path.substr(0, slash);
        if (::statfs(folder.c_str(), &fs) != 0)
            return false;
    }
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

} // namespace

unsigned DefaultJobs(const std::vector<std::string_view>& files)
{
    if (files.size() < 2 || InMemory(std::string(files.front())))
        return 1;
    return static_cast<unsigned>(std::min<std::size_t>(files.size(), kDiskJobs));
}

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void StartWorkers(const std::function<void()>& start)
{
    // Threads start with their creator's mask: held here while they are
    // made, the signals stay held in them from their first instruction.
    SignalHold hold;
    hold.Hold();
    start();
}
