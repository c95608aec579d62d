/*
 * Finds the mount that holds a directory. The directory is resolved to a real path, then the mount
 * point on each line of the table is unescaped and tested as a leading part of that path. The
 * longest match wins, and its type, source and mount point make up the answer.
 */
#include "bench/Where.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Undoes the octal escapes (\040 for a space) of the mount table.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool Contains(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint == "/")
        return true;
    // The match must end at a slash or at the path's end: /mnt/a holds /mnt/a/x but not /mnt/ab.
    return path.compare(0, mountPoint.size(), mountPoint) == 0
        && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

std::string DescribeFilesystem(const std::string& directory)
{
    char* resolved = ::realpath(directory.c_str(), nullptr);
    const std::string path = resolved ? resolved : directory;
    std::free(resolved);

    // Each line: id parent major:minor root mount-point options [tags] - type source ...
    std::ifstream table("/proc/self/mountinfo");
    std::string line, best, bestType, bestSource;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        mountPoint = Unescape(mountPoint);
        // The number of tags varies, so the lone dash marks where the type begins.
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        // On equal length the later line wins, so of mounts stacked on one point the last listed
        // is reported.
        if (Contains(mountPoint, path) && mountPoint.size() >= best.size()) {
            best = mountPoint;
            bestType = type;
            bestSource = source;
        }
    }
    if (bestType.empty())
        return "unknown filesystem";
    return bestType + " (" + bestSource + ", mounted on " + best + ")";
}
