#pragma once

// The file layer: one existing regular file, open for reading and writing
// and held exclusively, on either system. This is the one interface; what
// each system keeps for an open file is its FileState (core/posix or
// core/win, FileState.h, chosen by the build), and each system's File.cpp
// does the steps with its own calls. The core and its tests include this
// header; nothing built on the core needs it.

#include "FileState.h" // the system's own: core/posix or core/win, with its SignalHold
#include "core/FileBarrier.h"
#include "core/FileException.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The seam of the system calls the file layer makes (SysCalls.h of the
// system's folder), for fault injection; SystemCalls() is the system itself.
class SysCalls;
const SysCalls& SystemCalls();

// An existing regular file, open for reading and writing and held
// exclusively for as long as the object has it open: nothing else has the
// file open meanwhile (Linux: a write lease where the system gives one, an
// flock and a record lock over the whole file; Windows: an open that shares
// nothing).
//
// Every failed step raises CFileException; the file name it carries depends
// on the step: the path as given for looking and opening, the file's full
// path for reading, writing and flushing, none for moving, setting the length
// and closing. A failing call that says the system is out of memory raises
// std::bad_alloc, as the program's own allocations do.
//
// From the start of the look (or open) to the close, the signals that end or
// stop a program (Linux) and the console's control events (Windows) wait
// (SignalHold.h): whatever comes meanwhile, a file is changed whole or not at
// all, and nothing is held while the program is stopped. A look or an open
// that fails has let go of everything it took, the hold included, before it
// raises: nothing of a refused file stays held until the object goes.
// Destroying the object closes the file if it is still open, quietly.
class CFile : private FileState
{
public:
    enum SeekPosition { begin, end };

    explicit CFile(const SysCalls& sys = SystemCalls())
        : m_sys(sys)
    {
    }
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Look and OpenLooked in one. Returns the file's length, measured under
    // the hold.
    std::uint64_t Open(const std::string& path);

    // Open in two halves, for a batch that must know which file a name
    // opens before it holds it. Look opens the file at path to look at it
    // alone, following links, and says which file it is: anything but a
    // regular file (a folder, a device, a FIFO, a volume) is refused (access
    // denied, path) without being opened for reading or writing and without
    // blocking. OpenLooked then opens that very file, whatever its path names
    // by now, for reading and writing, holds it exclusively and returns its
    // length. Between the two the object holds a descriptor or handle that
    // neither reads nor writes and keeps nobody out.
    // Refuses (sharing violation, path) a file that something else has open
    // or locked, and (locking violation, path) one the system cannot lock at
    // all. Linux: the path is taken as the system takes it. Windows: the path
    // is UTF-8, made full with its names as typed and opened in its long-path
    // form, so that neither its length nor its characters matter; a path that
    // is not UTF-8 is a bad path.
    FileId Look(const std::string& path);
    std::uint64_t OpenLooked();

    // What the batch needs of the filesystem of the file looked at or open
    // (core/FileBarrier.h), above all how it is made durable: Linux asks the
    // filesystem (one fstatfs); Windows gives a user no barrier for a whole
    // volume, so each file is flushed by itself.
    FilesystemTraits Filesystem() const;
    // The file looked at (or open).
    FileId Identity() const { return m_id; }
    // Whether OpenLooked's refusal may be only another program opening the
    // same file at the same moment, so that each was refused for the other
    // and both would give the file up: worth a second try after a short
    // pause. Linux: a lease refused (EAGAIN) while the other open is under
    // way. Never on Windows, whose exclusive open is one step: of two
    // programs one gets the file.
    static bool MayBeARacingOpen(const CFileException& refusal);
    // Waits until everything written to the file's filesystem is on the
    // disk (Linux: syncfs; Windows: Flush); raises as Flush does.
    void SyncFilesystem();

    // Moves the position that the next read or write starts at; the end is
    // the file's length as far as our own writes and SetLength have moved
    // it. A place before the start, or past the largest offset, fails with
    // no file name (Linux: a seek failure with no system error; Windows: as
    // the system says).
    std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    // Reads up to count bytes at the position and moves past them; fewer only
    // at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes count bytes at the position and moves past them; fewer is a
    // "disk full" error (-1).
    void Write(const void* buffer, std::size_t count);
    // Waits until the data written so far is on the disk.
    void Flush();
    // Makes the file length bytes long. A length past the largest offset is
    // a seek failure with no file name.
    void SetLength(std::uint64_t length);
    // SetLength for cleaning up after a failure: reports nothing, whatever
    // fails (out of memory included).
    void TrySetLength(std::uint64_t length) noexcept;
    // Closes the file and lets go of all the object holds (a file only
    // looked at: its descriptor or handle); then whatever waited meanwhile
    // comes (SignalHold.h). The descriptor or handle is gone even when the
    // system reports a failure, which is raised (no file name). Nothing to
    // do when nothing is looked at or open.
    void Close();

    // The file's full path (UTF-8 on Windows), made of the path it was
    // opened with; worked out when asked, for an error's text.
    std::string GetFilePath() const;

private:
    // Lets go of all the object holds (closing, quietly) and raises the
    // error: std::bad_alloc when osError says the system is out of memory.
    [[noreturn]] void Refuse(CFileException::Cause cause, int osError, const std::string& path);
    // Closes what is looked at or open, quietly, and ends the hold.
    void Abort() noexcept;

    const SysCalls& m_sys;
    std::string m_path; // as given
    FileId m_id;
};
