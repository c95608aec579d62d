#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// Thrown when this machine cannot give a filesystem of the kind asked for
// (not root, no loop devices, no mkfs for it, the kernel refuses the
// mount, as in an unprivileged container); what() says why.
class LoopImageUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A filesystem of its own for a test or a measurement: a sparse image file
// in a fresh folder under parent, made into ext4, xfs or btrfs, attached to
// a free loop device and mounted in that folder; or, for "tmpfs", a tmpfs
// mounted there. Everything goes when the object goes: unmounted, detached,
// the image and the folder removed, also when a test failed on the way.
//
// The process moves into a mount namespace of its own on the first image
// (programs it starts share it), so that the mounts vanish with it should it
// be killed, and the loop devices, which detach on their last close, with
// them; the image file is removed from its folder once the loop device
// holds it, so that a killed process leaves at most two empty folders.
//
// The power cut: Cut() shuts the filesystem down at once and writes nothing
// more to the device, not even the journal in memory (FS_IOC_SHUTDOWN with
// FS_GOING_FLAGS_NOLOGFLUSH, as xfstests' godown does): what had not reached
// the device is lost, as in a power cut. Every later call on its files
// fails (EIO). Remount() then finds what a restart would: it unmounts and
// mounts the image again, and the journal is replayed.
class LoopImage
{
public:
    static constexpr std::uint64_t kDefaultSize = 512ULL << 20; // sparse; xfs needs 300 MiB at least

    // kind: "ext4", "xfs", "btrfs" or "tmpfs". Throws LoopImageUnavailable
    // when the machine cannot, std::runtime_error on any other failure.
    LoopImage(const std::string& kind, const std::string& parent, std::uint64_t size = kDefaultSize);
    ~LoopImage();
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    const std::string& Kind() const { return m_kind; }
    // Where the filesystem is mounted.
    const std::string& Path() const { return m_mountPoint; }
    // The loop device ("/dev/loop3"); empty for tmpfs.
    const std::string& Device() const { return m_device; }

    // Why Cut() cannot work on this filesystem here (tmpfs; a kernel whose
    // filesystem has no shutdown ioctl, as btrfs before 6.17), or nothing
    // when it can. Asks the kernel without shutting anything down.
    std::optional<std::string> CannotCut() const;

    // The power cut (see above). Throws std::runtime_error when the kernel
    // refuses.
    void Cut();

    // Unmounts and mounts again; waits up to a few seconds for programs
    // still using the filesystem to let go. Not for tmpfs.
    void Remount();

    // Makes everything written so far durable (syncfs).
    void Sync();

private:
    void Mount();
    void Unmount();
    void Release(); // what the destructor does, also for a constructor that failed half-way

    std::string m_kind;
    std::string m_folder;
    std::string m_image;
    std::string m_mountPoint;
    std::string m_device;
    std::uint64_t m_size = 0;
    int m_loop = -1;
    bool m_mounted = false;
};

// Why a loop image of kind cannot be made here (not root, no
// /dev/loop-control, no mkfs.KIND), or nothing when it looks as if it can;
// the mount itself may still be refused (LoopImageUnavailable).
std::optional<std::string> LoopImageUnavailableReason(const std::string& kind);
