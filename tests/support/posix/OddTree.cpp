/*
 * Builds a real directory tree for testing a folder walk, together with the lists of what the walk
 * should give, skip and leave alone. MakeOddTree first makes the files, links and special files
 * and fills the lists that need no privileges, then adds mounts if asked and permitted. File
 * contents are computed from paths by OddTreeBytes, so expected bytes can be worked out again
 * without reading the disk. A process that wants mounts should call EnterPrivateMounts first, to
 * keep them out of the rest of the system.
 */
#include "OddTree.h"

#include "TestFiles.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

void MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0)
        ADD_FAILURE() << "mkdir " << path << ": " << std::strerror(errno);
}

void Link(const std::string& target, const std::string& path)
{
    if (::symlink(target.c_str(), path.c_str()) != 0)
        ADD_FAILURE() << "symlink " << path << ": " << std::strerror(errno);
}

// True only when the program ran and exited with 0; one that cannot be started ends the child with
// 127 and so gives false.
bool Run(const std::vector<std::string>& args)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        // The pointers borrow the strings in args, which live until execvp replaces the child.
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string OddTreeBytes(const std::string& path)
{
    // 16 bytes that differ from one path to another.
    std::string bytes = "plain-";
    std::uint32_t hash = 2166136261u;
    // The cast keeps bytes above 0x7F, as in the name that is not UTF-8, from being sign-extended
    // into the hash.
    for (const char c : path)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Ten letters after the six of "plain-" make 16 bytes; the largest shift is 27, within the 32
    // bits.
    for (int i = 0; i < 10; ++i)
        bytes += static_cast<char>('a' + (hash >> (i * 3)) % 26);
    return bytes;
}

std::optional<std::string> EnterPrivateMounts()
{
    if (::geteuid() != 0)
        return "not root: no mounts";
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("no mount namespace: ") + std::strerror(errno);
    // The new namespace starts as a copy whose mounts may still be shared with the old one;
    // without this step, later mounts could spread back to it.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
    return std::nullopt;
}

OddTree::~OddTree()
{
    // Last mounted goes first, and MNT_DETACH works even while something is still in use. The tree
    // must go before its root is deleted, or a recursive removal would pass through the mounts.
    for (auto it = mounted.rbegin(); it != mounted.rend(); ++it)
        ::umount2(it->c_str(), MNT_DETACH);
}

std::unique_ptr<OddTree> MakeOddTree(const std::string& root, bool mounts)
{
    auto tree = std::make_unique<OddTree>();
    tree->root = root;
    const auto at = [&](const std::string& name) { return root + "/" + name; };
    // The bytes depend on the full path, root included, so the same name under another root holds
    // something else.
    const auto file = [&](const std::string& name) { WriteFile(at(name), OddTreeBytes(at(name))); };

    // Bytewise order: upper case before lower case, 0xFF after everything.
    MakeFolder(at("B"));
    MakeFolder(at("B/D"));
    MakeFolder(at("B/D/deep"));
    MakeFolder(at("B/empty"));
    file("B/D/deep/e.avi");
    file("B/c.mkv");
    file("a.mp4");
    // A hard link: the same file as a.mp4, first met here.
    if (::link(at("a.mp4").c_str(), at("B/hard.mp4").c_str()) != 0)
        ADD_FAILURE() << "link: " << std::strerror(errno);
    file("CLIP.MP4");
    file("notes.txt");
    file("name\nwith newline.mov");
    file("\xff\xfe not utf-8.webm");
    MakeFolder(at("z"));
    file("z/last.mpg");

    Link("a.mp4", at("link-to-file.mp4"));
    Link("B", at("link-to-folder"));
    Link("..", at("link-up"));
    Link("/nowhere/at/all", at("link-dangling.mp4"));
    // In bytewise order, like the list of files.
    tree->links = {at("link-dangling.mp4"), at("link-to-file.mp4"), at("link-to-folder"), at("link-up")};

    if (::mkfifo(at("fifo.mp4").c_str(), 0644) != 0)
        ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // On Linux sun_path has 108 bytes, terminator included, so root must be short enough for
        // this name to fit. Closing the descriptor leaves the socket's entry in the folder.
        const std::string path = at("socket.mp4");
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "bind: " << std::strerror(errno);
        ::close(fd);
    }
    tree->specials = {at("fifo.mp4"), at("socket.mp4")};

    // In B, "D" (0x44) comes before "c" (0x63). a.mp4 is absent because the walk has already met
    // the same file as B/hard.mp4.
    tree->files =
        {at("B/D/deep/e.avi"),         at("B/c.mkv"),   at("B/hard.mp4"), at("CLIP.MP4"),
         at("name\nwith newline.mov"), at("notes.txt"), at("z/last.mpg"), at("\xff\xfe not utf-8.webm")};
    // The hard link shares the bytes made from a.mp4's path, not from its own.
    for (const std::string& path : tree->files)
        tree->bytes.push_back(OddTreeBytes(path == at("B/hard.mp4") ? at("a.mp4") : path));
    // Leaves seven of the eight files. The search covers the whole path, so root itself must not
    // contain "notes.txt".
    for (const std::string& path : tree->files)
        if (path.find("notes.txt") == std::string::npos)
            tree->videos.push_back(path);

    if (!mounts) {
        tree->noMounts = "not asked for";
        return tree;
    }
    if (::geteuid() != 0) {
        tree->noMounts = "not root";
        return tree;
    }
    // A bind mount of the root inside it: a loop of the same filesystem.
    MakeFolder(at("m-loop"));
    // Even root can be refused mounts, in a container for instance, so failure here is only noted
    // in noMounts. Once this one succeeds, a failure of the sibling or tmpfs mount fails the test.
    if (::mount(root.c_str(), at("m-loop").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        tree->noMounts = std::string("mount --bind: ") + std::strerror(errno);
        return tree;
    }
    tree->mounted.push_back(at("m-loop"));
    // A bind mount of a folder beside it.
    MakeFolder(at("m-sibling"));
    if (::mount(at("B").c_str(), at("m-sibling").c_str(), nullptr, MS_BIND, nullptr) == 0)
        tree->mounted.push_back(at("m-sibling"));
    else
        ADD_FAILURE() << "mount --bind: " << std::strerror(errno);
    // Another filesystem, with a file of its own.
    MakeFolder(at("m-tmpfs"));
    if (::mount("tmpfs", at("m-tmpfs").c_str(), "tmpfs", 0, "size=1m") == 0) {
        tree->mounted.push_back(at("m-tmpfs"));
        // Written after mounting, or the file would lie hidden beneath the tmpfs.
        file("m-tmpfs/inside.mp4");
        tree->untouchable.emplace_back(at("m-tmpfs/inside.mp4"), OddTreeBytes(at("m-tmpfs/inside.mp4")));
    } else {
        ADD_FAILURE() << "mount tmpfs: " << std::strerror(errno);
    }
    // A FUSE mirror of a folder beside it.
    MakeFolder(at("m-fuse"));
    // bindfs may not be installed; then the folder is taken away again and the tree simply has no
    // FUSE mirror.
    if (Run({"bindfs", "--no-allow-other", at("B/D"), at("m-fuse")}))
        tree->mounted.push_back(at("m-fuse"));
    else
        ::rmdir(at("m-fuse").c_str());
    for (const std::string& mount : tree->mounted)
        tree->mountPoints.push_back(mount);
    return tree;
}
