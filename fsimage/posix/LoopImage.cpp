// Loop images on Linux: the loop device through /dev/loop-control and
// LOOP_CONFIGURE, mkfs as a program of its own (RunProgram), mount(2), and the
// filesystem's shutdown ioctl.

#include "fsimage/posix/LoopImage.h"
#include "fsimage/posix/RunProgram.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// FS_IOC_SHUTDOWN and its flag for "no journal flush", as the kernel
// defines them (ext4 and xfs alike; <linux/fs.h> of older systems lacks
// them).
const unsigned long kShutdown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t kNoLogFlush = 2;

std::string Errno(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The program's full path, from PATH and the folders where mkfs lives
// (root's PATH has them, a test's may not); empty when nowhere.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::istringstream in(folders);
    for (std::string folder; std::getline(in, folder, ':');) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// mkfs.KIND and its arguments for a quick, small filesystem on image.
std::vector<std::string> MakeFilesystem(const std::string& kind, const std::string& image)
{
    const std::string program = FindProgram("mkfs." + kind);
    if (kind == "ext4") // the inode tables and the journal are cleared later, in the background
        return {program, "-q", "-F", "-E", "lazy_itable_init=1,lazy_journal_init=1,nodiscard", image};
    if (kind == "xfs")
        return {program, "-q", "-f", "-K", image};
    return {program, "-q", "-f", "-K", image}; // btrfs
}

// Once per process: a mount namespace of its own, whose mounts go with the
// process and reach no other. Programs started later share it. When the
// kernel refuses, the mounts are made where the process stands, and
// removed by the destructors alone.
void EnterMountNamespace()
{
    static const bool entered = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        // Mounts made here must not travel back to the namespace we came from.
        return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)entered;
}

// Attaches image to a free loop device, which detaches itself on its last
// close (after the unmount). Another process may take the device the
// kernel offered first: then the next one.
int AttachLoop(int image, const std::string& imagePath, std::string& device)
{
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0)
        throw LoopImageUnavailable(Errno("/dev/loop-control"));
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            const std::string failure = Errno("no free loop device (LOOP_CTL_GET_FREE)");
            ::close(control);
            throw LoopImageUnavailable(failure);
        }
        device = "/dev/loop" + std::to_string(number);
        const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (loop < 0) {
            const std::string failure = Errno(device);
            ::close(control);
            throw LoopImageUnavailable(failure);
        }
        loop_config config = {};
        config.fd = static_cast<std::uint32_t>(image);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        std::strncpy(reinterpret_cast<char*>(config.info.lo_file_name), imagePath.c_str(), LO_NAME_SIZE - 1);
        if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
            ::close(control);
            return loop;
        }
        const int error = errno;
        ::close(loop);
        if (error != EBUSY) {
            ::close(control);
            errno = error;
            throw std::runtime_error(Errno("LOOP_CONFIGURE on " + device));
        }
    }
    ::close(control);
    throw std::runtime_error("every free loop device was taken by another program first");
}

} // namespace

std::optional<std::string> LoopImageUnavailableReason(const std::string& kind)
{
    if (::geteuid() != 0)
        return "not root: loop devices and mounts need root";
    if (kind == "tmpfs")
        return std::nullopt;
    if (kind != "ext4" && kind != "xfs" && kind != "btrfs")
        return "no loop image of the kind " + kind + " (ext4, xfs, btrfs, tmpfs)";
    if (::access("/dev/loop-control", R_OK | W_OK) != 0)
        return Errno("no loop devices here (/dev/loop-control)");
    if (FindProgram("mkfs." + kind).empty())
        return "no mkfs." + kind + " here (tools/setup installs it)";
    return std::nullopt;
}

LoopImage::LoopImage(const std::string& kind, const std::string& parent, std::uint64_t size)
    : m_kind(kind)
    , m_size(size)
{
    if (const auto reason = LoopImageUnavailableReason(kind))
        throw LoopImageUnavailable(*reason);
    EnterMountNamespace();

    std::string pattern = parent + "/quorvel-" + kind + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(Errno("cannot make a folder under " + parent));
    m_folder = pattern;
    m_mountPoint = m_folder + "/mnt";
    try {
        if (::mkdir(m_mountPoint.c_str(), 0755) != 0)
            throw std::runtime_error(Errno("mkdir " + m_mountPoint));
        if (kind != "tmpfs") {
            m_image = m_folder + "/image";
            const int image = ::open(m_image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (image < 0)
                throw std::runtime_error(Errno("cannot make " + m_image));
            if (::ftruncate(image, static_cast<off_t>(size)) != 0) {
                const std::string failure = Errno("cannot size " + m_image);
                ::close(image);
                throw std::runtime_error(failure);
            }
            try {
                RunProgram(MakeFilesystem(kind, m_image), m_folder + "/mkfs.log");
                m_loop = AttachLoop(image, m_image, m_device);
            } catch (...) {
                ::close(image);
                throw;
            }
            ::close(image);
            // The loop device holds the image: gone from the folder now, it
            // goes with the device, also when this process is killed.
            ::unlink(m_image.c_str());
            ::unlink((m_folder + "/mkfs.log").c_str());
        }
        Mount();
    } catch (...) {
        Release();
        throw;
    }
}

LoopImage::~LoopImage()
{
    Release();
}

void LoopImage::Release()
{
    if (m_mounted) {
        // A program may still hold a file: wait a little, then let the
        // kernel finish the unmount when it lets go.
        try {
            Unmount();
        } catch (...) {
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
            m_mounted = false;
        }
    }
    if (m_loop >= 0) {
        ::ioctl(m_loop, LOOP_CLR_FD, 0);
        ::close(m_loop);
        m_loop = -1;
    }
    if (!m_folder.empty()) {
        if (!m_image.empty())
            ::unlink(m_image.c_str());
        ::unlink((m_folder + "/mkfs.log").c_str());
        ::rmdir(m_mountPoint.c_str());
        ::rmdir(m_folder.c_str());
        m_folder.clear();
    }
}

void LoopImage::Mount()
{
    const bool memory = m_kind == "tmpfs";
    const std::string options = memory ? "size=" + std::to_string(m_size) + ",mode=0755" : "";
    const char* source = memory ? "tmpfs" : m_device.c_str();
    if (::mount(source, m_mountPoint.c_str(), m_kind.c_str(), 0, options.c_str()) != 0) {
        const int error = errno;
        const std::string failure = Errno("cannot mount " + m_kind + " (" + source + ") on " + m_mountPoint);
        if (error == EPERM || error == EACCES || error == ENODEV)
            throw LoopImageUnavailable(failure);
        throw std::runtime_error(failure);
    }
    m_mounted = true;
}

void LoopImage::Unmount()
{
    using namespace std::chrono;
    const auto until = steady_clock::now() + seconds(5);
    while (::umount2(m_mountPoint.c_str(), 0) != 0) {
        if (errno != EBUSY || steady_clock::now() > until)
            throw std::runtime_error(Errno("cannot unmount " + m_mountPoint));
        std::this_thread::sleep_for(milliseconds(20));
    }
    m_mounted = false;
}

std::optional<std::string> LoopImage::CannotCut() const
{
    if (m_kind == "tmpfs")
        return "tmpfs keeps nothing across a power cut: nothing to cut";
    const int folder = ::open(m_mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Errno("open " + m_mountPoint);
    // Flags no filesystem knows: one that has the ioctl refuses them
    // (EINVAL) and does nothing; one that lacks it says so.
    std::uint32_t unknown = 0xFFFFFFFFu;
    const int result = ::ioctl(folder, kShutdown, &unknown);
    const int error = errno;
    ::close(folder);
    if (result == 0)
        return "the kernel's " + m_kind + " took unknown shutdown flags; its shutdown is not to be trusted";
    if (error == EINVAL)
        return std::nullopt;
    errno = error;
    return Errno("this kernel's " + m_kind + " cannot be shut down (FS_IOC_SHUTDOWN)");
}

void LoopImage::Cut()
{
    const int folder = ::open(m_mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw std::runtime_error(Errno("open " + m_mountPoint));
    std::uint32_t flags = kNoLogFlush;
    const int result = ::ioctl(folder, kShutdown, &flags);
    const std::string failure = result == 0 ? "" : Errno("FS_IOC_SHUTDOWN on " + m_mountPoint);
    ::close(folder);
    if (result != 0)
        throw std::runtime_error(failure);
}

void LoopImage::Remount()
{
    if (m_kind == "tmpfs")
        throw std::runtime_error("a tmpfs mounted again is empty");
    Unmount();
    Mount();
}

void LoopImage::Sync()
{
    const int folder = ::open(m_mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw std::runtime_error(Errno("open " + m_mountPoint));
    const int result = ::syncfs(folder);
    const std::string failure = result == 0 ? "" : Errno("syncfs " + m_mountPoint);
    ::close(folder);
    if (result != 0)
        throw std::runtime_error(failure);
}
