#pragma once

#include "SysCalls.h"
#include "core/FileBarrier.h"
#include "core/FileException.h"
#include "core/SignalHold.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

// An existing regular file, open for reading and writing and held
// exclusively for as long as the object has it open. Every failed step
// raises CFileException; the file name it carries depends on the step:
// the path as given for opening, the file's full path for reading, writing
// and flushing, none for moving, setting the length and closing.
// Destroying the object closes the file if it is still open, quietly.
// A failing call that says the system is out of memory (ENOMEM) raises
// std::bad_alloc, as the program's own allocations do.
//
// From the start of the open to the close, the signals that end or stop a
// program (core/SignalHold.h) wait: whatever comes meanwhile, a file is changed
// whole or not at all, and nothing is held while the program is stopped.
class CFile
{
public:
    enum SeekPosition { begin, end };

    explicit CFile(const SysCalls& sys = SystemCalls());
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Follows symbolic links. Refuses (access denied, path) anything but a
    // regular file without opening it for writing and without blocking: what
    // is checked is the very file that is then opened, whatever its path
    // names meanwhile.
    // Holds the file exclusively: a write lease, granted only while nothing
    // else has the file open (where the system gives leases on it), an flock
    // and a record lock over the whole file. Refuses (sharing violation,
    // path) a file that something else has open or locked, and (locking
    // violation, path) one the system cannot lock at all. Returns the file's
    // length, measured under the locks. Closing lets go of all three.
    std::uint64_t Open(const std::string& path);

    // Open in two halves, for a batch that must know which file a name
    // opens before it holds it: Look opens the file at path to look at it
    // alone (refusing, as Open does, anything but a regular file) and says
    // which file it is; OpenLooked then opens and holds that very file as
    // Open does and returns its length. Between the two the object holds one
    // descriptor that neither reads nor writes, and locks nothing.
    FileId Look(const std::string& path);
    std::uint64_t OpenLooked();

    // How the filesystem of the file looked at or open is made durable
    // (one fstatfs): core/FileBarrier.h.
    DiskBarrier Barrier() const;
    // Whether that filesystem keeps its files in memory (tmpfs, ramfs).
    bool InMemory() const;
    // The file looked at (or open).
    FileId Identity() const { return m_id; }
    // Whether OpenLooked's refusal may be only another program opening the
    // same file at the same moment: each sees the other's open and is
    // refused the lease (EAGAIN), and both would give the file up. Worth a
    // second try after a short pause.
    static bool MayBeARacingOpen(const CFileException& refusal)
    {
        return refusal.m_cause == CFileException::sharingViolation && refusal.m_lOsError == EAGAIN;
    }
    // Waits until everything written to the file's filesystem is on the
    // disk (syncfs); raises as Flush does.
    void SyncFilesystem();

    // Moves the position that the next read or write starts at; the end is
    // the length measured at the open, as far as our own writes and
    // SetLength have moved it since. A place before the start, or past the
    // largest offset, is a seek failure with no file name and no system error.
    std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    // Reads up to count bytes at the position and moves past them; fewer only
    // at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes count bytes at the position and moves past them; fewer is a
    // "disk full" error (-1).
    void Write(const void* buffer, std::size_t count);
    // Waits until the data written so far is on the disk.
    void Flush();
    void SetLength(std::uint64_t length);
    // SetLength for cleaning up after a failure: reports nothing.
    void TrySetLength(std::uint64_t length) noexcept;
    void Close();

    // The file's full path: the path it was opened with, made absolute.
    std::string GetFilePath() const;

private:
    // Closes the file (releasing all it holds) and raises the error.
    [[noreturn]] void Refuse(CFileException::Cause cause, int osError, const std::string& path);
    // Closes the file, if open, and ends the hold on the signals.
    void Abort() noexcept;

    const SysCalls& m_sys;
    int m_look = -1; // from Look to OpenLooked
    int m_fd = -1;
    FileId m_id;
    std::string m_path;
    std::uint64_t m_position = 0;
    std::uint64_t m_length = 0;
    SignalHold m_hold;
};
