#pragma once

#include "FolderState.h" // the system's own: core/posix or core/win
#include "core/NodeIdentity.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The listing of folders for the walk (core/FolderWalk.h), on the system's
// own calls (core/posix or core/win, FolderListing.cpp), for the core alone.
// Linux: folders opened relative to their parent, without following a link
// (openat with O_NOFOLLOW | O_DIRECTORY, which never opens anything but a
// folder, so never a FIFO), entries read with readdir and looked at with
// statx without following a link or triggering an automount. Windows:
// FindFirstFileExW in the folder's long-path form; an entry that is a reparse
// point of the link kinds (a symbolic link, a junction or a volume mount
// point) is never opened through, and each folder and file is opened without
// following a reparse point, for its identity alone.

enum class ItemKind { file, folder, symbolicLink, mountPoint, special, unknown };

struct FolderItem {
    std::string name;
    ItemKind kind = ItemKind::special;
    NodeIdentity id; // device 0 and node 0 when the system cannot say
    int error = 0;   // for an unknown one, why it could not be looked at
};

class OpenFolder : private FolderState
{
public:
    // A folder named by the user, following links. Raises CFileException
    // naming path when it cannot be opened or is no folder.
    static std::unique_ptr<OpenFolder> OpenNamed(const std::string& path);

    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // The entries but "." and "..", each looked at, in the system's order. A
    // folder on another filesystem is a mount point: on Linux one whose
    // device differs from this one's or that the system marks as the root of
    // a mount, on Windows one on another volume, a junction or a volume mount
    // point. An entry gone meanwhile is left out; on Linux one that cannot be
    // looked at is unknown, with the error. Raises CFileException naming path
    // (this folder's path).
    std::vector<FolderItem> List(const std::string& path) const;

    // The folder item (a folder of List's) as it stands now, opened; nothing
    // when something else stands there by now (gone, a link, another
    // folder). Raises CFileException naming path (the item's path).
    std::unique_ptr<OpenFolder> OpenChild(const FolderItem& item, const std::string& path) const;

    NodeIdentity Identity() const { return m_id; }

private:
    OpenFolder(FolderState state, NodeIdentity id)
        : FolderState(std::move(state))
        , m_id(id)
    {
    }

    NodeIdentity m_id;
};

// What a path names, following links.
struct NamedNode {
    bool folder = false;
    std::optional<NodeIdentity> id; // nothing when it cannot be looked at
};
NamedNode LookAtNamed(const std::string& path);

// A folder's path and the name of an entry in it, joined with the system's
// separator.
std::string JoinPath(std::string_view folder, std::string_view name);
