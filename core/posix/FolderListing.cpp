/*
 * Lists a folder's entries with their kind and identity, and opens subfolders so that a walk stays
 * on the nodes it has looked at. OpenNamed starts from a path, List looks at each entry relative
 * to the open descriptor, and OpenChild takes an item of that list and gives nullptr if the same
 * folder is no longer there. After the first open, the paths passed in serve only for error
 * messages. Each OpenFolder owns its descriptor and closes it when destroyed.
 */
#include "core/FolderListing.h"

#include "core/FileException.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

NodeIdentity IdentityOf(const struct statx& st)
{
    return {static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor)), st.stx_ino};
}

[[noreturn]] void ThrowErrno(int error, const std::string& path)
{
    if (error == ENOMEM)
        throw std::bad_alloc();
    CFileException::ThrowOsError(error, path);
}

// The mask bit tells whether the attribute is reported at all; where it is not, the answer is no
// and List has only the device numbers to go by.
bool IsMountRoot(const struct statx& st)
{
    return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
        && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

constexpr unsigned kWhat = STATX_TYPE | STATX_INO;

// Closes a folder stream (and its descriptor) on every way out.
struct StreamCloser {
    void operator()(DIR* stream) const noexcept { ::closedir(stream); }
};

} // namespace

OpenFolder::~OpenFolder()
{
    ::close(m_fd);
}

std::unique_ptr<OpenFolder> OpenFolder::OpenNamed(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        ThrowErrno(errno, path);
    struct statx st;
    if (::statx(fd, "", AT_EMPTY_PATH, kWhat, &st) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowErrno(error, path);
    }
    return std::unique_ptr<OpenFolder>(new OpenFolder(FolderState{fd}, IdentityOf(st)));
}

std::vector<FolderItem> OpenFolder::List(const std::string& path) const
{
    // The stream gets a descriptor of its own, read from the start: this one
    // stays for opening and looking at the entries.
    const int own = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        ThrowErrno(errno, path);
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    std::unique_ptr<DIR, StreamCloser> stream(::fdopendir(own));
    if (!stream) {
        const int error = errno;
        ::close(own);
        ThrowErrno(error, path);
    }
    std::vector<FolderItem> items;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before the
        // call, tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0)
                ThrowErrno(errno, path);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderItem item;
        item.name.assign(name);
        struct statx st;
        // Looks at a link itself, not at its target, and sets off no automount.
        if (::statx(m_fd, entry->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kWhat, &st) != 0) {
            const int error = errno;
            if (error == ENOENT)
                continue; // gone since the listing
            if (error == ENOMEM)
                throw std::bad_alloc();
            // Listed all the same, with the error in the item, so that one such entry does not end
            // the listing.
            item.kind = ItemKind::unknown;
            item.error = error;
            items.push_back(std::move(item));
            continue;
        }
        item.id = IdentityOf(st);
        // Both mount tests are needed: in a folder on device 8:1, an entry on 8:2 differs by
        // device, but a bind mount from 8:1 shows only by its attribute.
        if (S_ISREG(st.stx_mode))
            item.kind = ItemKind::file;
        else if (S_ISLNK(st.stx_mode))
            item.kind = ItemKind::symbolicLink;
        else if (S_ISDIR(st.stx_mode))
            item.kind =
                item.id.device != m_id.device || IsMountRoot(st) ? ItemKind::mountPoint : ItemKind::folder;
        else
            item.kind = ItemKind::special;
        items.push_back(std::move(item));
    }
    return items;
}

std::unique_ptr<OpenFolder> OpenFolder::OpenChild(const FolderItem& item, const std::string& path) const
{
    // A symbolic link put in the folder's place is not followed: the open fails, and nullptr is
    // returned.
    const int fd =
        ::openat(m_fd, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            return nullptr; // no folder there any more
        ThrowErrno(error, path);
    }
    struct statx st;
    if (::statx(fd, "", AT_EMPTY_PATH, kWhat, &st) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowErrno(error, path);
    }
    // Another folder put in its place since the listing (a mount over it, a
    // rename) is not the one that was looked at.
    if (!(IdentityOf(st) == item.id) || IsMountRoot(st)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<OpenFolder>(new OpenFolder(FolderState{fd}, item.id));
}

// Follows symbolic links, unlike List, and answers a failure with an empty NamedNode instead of an
// exception.
NamedNode LookAtNamed(const std::string& path)
{
    struct statx st;
    if (::statx(AT_FDCWD, path.c_str(), 0, kWhat, &st) != 0)
        return {};
    return {S_ISDIR(st.stx_mode), IdentityOf(st)};
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    // "/" and "a" give "/a"; "/srv" and "a" give "/srv/a".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}
