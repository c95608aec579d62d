#pragma once

#include <cstddef>
#include <cstdint>

// What the batch engine (core/Batch.h) needs of the file layer beyond one
// file: which file a name opens, and how to wait for the disk.

// A file whatever name it goes by: st_dev and st_ino on Linux, the volume's
// serial number and the file's index on Windows.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileId&) const = default;
};

// How the files of one filesystem are made durable together.
enum class DiskBarrier {
    // One sync of the whole filesystem (syncfs) is a barrier for every file
    // written to it, and says when one of them failed to reach the disk.
    wholeFilesystem,
    // Each file is synced by itself (overlapped with the others).
    eachFile,
    // Each file is synced by itself, and files are done one after another:
    // two names of one file cannot be told apart there (FUSE, network
    // filesystems), so no two files may be held at once.
    oneFileAtATime,
};

// What the batch needs to know of a filesystem, asked once for each.
struct FilesystemTraits {
    DiskBarrier barrier = DiskBarrier::eachFile;
    // It keeps its files in memory only (tmpfs, ramfs).
    bool inMemory = false;
    // Its cuts (a file made shorter) wait for one another, so that cuts made
    // together only wait the longer: xfs frees a file's blocks under the
    // lock of its allocation group, and the files of one folder share one.
    bool cutsInTurn = false;
};

// Raises the soft limit of open files to the hard one, and
// returns how many files a batch may hold at once besides what the program
// has open otherwise.
std::size_t RoomForHeldFiles();

// Makes room in the process's table of open files for files held at once,
// before the batch's threads are made. Linux grows that table as more files
// are open, and while a process runs several threads each growth waits for
// a grace period of the kernel's (10-25 ms here): grown at 256, 512 and 1,024
// descriptors, that was a fifth of a batch of 1,000 files on ext4. Grown
// once, while the process may still have one thread, it costs nothing; the
// table never shrinks. Does nothing where the system has no such table.
void ReserveRoomForHeldFiles(std::size_t files);
