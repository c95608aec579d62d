#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A folder tree with everything a walk must handle, on real filesystems:
// nested folders, symbolic links to a file, to a folder and to the folder
// above, hard links, a FIFO, a socket, names with a newline and with bytes
// that are not UTF-8, upper-case extensions, a file that is no video and,
// when the process may mount (root, in a mount namespace of its own), a bind
// mount of the tree's own root inside it (a loop), a bind mount of a sibling
// folder (the same filesystem), a tmpfs and a FUSE mirror (bindfs).
struct OddTree {
    std::string root;
    // The regular files the walk must give, in its order (bytewise by name,
    // a folder's files where its name falls), each file once: for a file of
    // several names, its first name in that order.
    std::vector<std::string> files;
    // The bytes of each of them, as made.
    std::vector<std::string> bytes;
    // Those of them that are videos by their extension.
    std::vector<std::string> videos;
    // Every regular file of the tree that must not be touched (behind links
    // and mounts), with its bytes.
    std::vector<std::pair<std::string, std::string>> untouchable;
    // Entries that must be reported as skipped: links, mount points, specials.
    std::vector<std::string> links, mountPoints, specials;
    // Why there are no mounts, when there are none.
    std::optional<std::string> noMounts;

    ~OddTree(); // lets go of the mounts
    std::vector<std::string> mounted;
};

// Enters a mount namespace of this process's own, in which mounts made
// later go away with the process; why not, when it cannot.
std::optional<std::string> EnterPrivateMounts();

// Makes the tree in an empty folder root; mounts only when mounts is true
// and the process may. Each regular file holds 16 bytes of its own.
std::unique_ptr<OddTree> MakeOddTree(const std::string& root, bool mounts);

// The bytes MakeOddTree writes into the file of that path.
std::string OddTreeBytes(const std::string& path);
