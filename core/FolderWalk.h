#pragma once

#include "core/NodeIdentity.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Paths as the user hands them, made into the files to work on: a file stays
// as it was named; a folder means every regular file under it.
//
// The rules of a folder's walk, the same on every system:
// - Order: the names of a folder sorted bytewise (as unsigned bytes, so
//   UTF-8 sorts by code point), a subfolder's files standing where its name
//   falls in that order ("a/z" before "b"). Folders are walked in the order
//   they were handed.
// - Symbolic links inside a folder are never followed, to files or to
//   folders (on Windows: symbolic links and junctions); each is reported as
//   skipped. A folder handed by a link's name is followed: the user named it.
// - A folder on which another filesystem is mounted (its device differs from
//   its parent's, or the system marks it as a mount's root, as it does a bind
//   mount; on Windows a volume mount point) is not entered, and said so. A
//   folder that is one of the folders above it (a loop, which only a bind
//   mount could make) is not entered either.
// - Special files (FIFOs, sockets, devices) are skipped without opening them.
// - One file under several names is done once: a hard link found again in the
//   walk, a folder handed twice, a file handed and found in a folder handed,
//   in either order. A file named itself stays where it was named; a file
//   found in a walk is dropped when the same file was named, or found before.
//   A file named twice stays named twice.
// - Names are bytes: a newline or bytes that are not UTF-8 are kept as they
//   are.
// The walk is done in steps of bounded work, so that a long one can show its
// progress and be given up between two steps.
class FolderWalk
{
public:
    // Why an entry of a folder was left out.
    enum class Skip {
        symbolicLink,
        otherFilesystem, // a mount's root: not entered
        loop,            // one of the folders above it: not entered
        specialFile,     // a FIFO, socket or device: not opened
    };

    // One path to work on.
    struct Entry {
        std::string path;
        bool fromFolder = false;    // found in a walk, not named
        std::exception_ptr failure; // a folder that could not be read: the path is the folder's
    };

    struct Events {
        // An entry left out, with its path. Unset: nothing is said.
        std::function<void(std::string_view path, Skip why)> skipped;
        // A file found in a folder is kept only when this returns true for its
        // name (not its path). Unset: every regular file.
        std::function<bool(std::string_view name)> wanted;
    };

    explicit FolderWalk(Events events = {});
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Whether path names a folder now, following a link; false also when it
    // cannot be looked at (its own turn says why).
    static bool IsFolder(const std::string& path);

    // Hands one path: a folder is walked in its turn; anything else is kept as
    // named. To be called before the first Step.
    void Hand(std::string path);

    // Does about budget entries of work; true once the walk is over and
    // Entries() final.
    bool Step(std::size_t budget);
    // The whole walk at once.
    void Run();

    // The entries so far, in order; final once Step returned true.
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Files found in folders so far (before the last dropping of names
    // already named): a count to show while the walk goes on.
    std::size_t FilesFound() const { return m_filesFound; }
    std::size_t FoldersHanded() const { return m_foldersHanded; }

private:
    struct Level;
    struct Handed {
        std::string path;
        bool folder;
    };

    void StartFolder(const std::string& path);
    void Finish();
    void Fail(const std::string& path);

    Events m_events;
    std::vector<Handed> m_handed;
    std::size_t m_nextHanded = 0;
    std::vector<std::unique_ptr<Level>> m_levels; // the folders being walked, outermost first
    std::vector<Entry> m_entries;
    std::vector<NodeIdentity> m_entryIds; // of each entry; {} for named ones and failures
    std::unordered_set<NodeIdentity, NodeIdentityHash> m_foundFiles;
    std::unordered_set<NodeIdentity, NodeIdentityHash> m_walkedFolders;
    std::size_t m_filesFound = 0;
    std::size_t m_foldersHanded = 0;
    bool m_finished = false;
};
