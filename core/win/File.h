#pragma once

#include "SysCalls.h"
#include "core/FileBarrier.h"
#include "core/FileException.h"
#include "core/SignalHold.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An existing regular file, open for reading and writing without sharing:
// while the object has it open, no other handle can be open on the file,
// and the open fails (sharing violation) while any other handle is. Every
// failed step raises CFileException; the file name it carries depends on
// the step: the path as given for opening, the file's full path for
// reading, writing and flushing, none for moving, setting the length and
// closing. Destroying the object closes the file if it is still open,
// quietly.
//
// From the start of the open to the close, the console's control events
// (Ctrl+C, Ctrl+Break, closing the console, logoff, shutdown: core/SignalHold.h)
// wait: whatever comes meanwhile, a file is changed whole or not at all.
class CFile
{
public:
    enum SeekPosition { begin, end };

    explicit CFile(const SysCalls& sys = SystemCalls());
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // path is UTF-8; it is made full with its names as typed and opened in
    // its long-path form, so that neither its length nor its characters
    // matter. Refuses (access denied, path) a folder, a device or a volume,
    // also through a link, without opening it for reading or writing.
    // Returns the file's length, measured through the open handle.
    std::uint64_t Open(const std::string& path);

    // Open in two halves, for a batch that must know which file a name
    // opens before it holds it: Look opens the file at path for its
    // attributes alone (refusing, as Open does, anything but a regular file)
    // and says which file it is; OpenLooked then opens that very file as
    // Open does and returns its length. Between the two the object holds a
    // handle that neither reads nor writes and keeps nobody out.
    FileId Look(const std::string& path);
    std::uint64_t OpenLooked();

    // Windows gives a user no barrier for a whole volume: each file is
    // flushed by itself (core/FileBarrier.h).
    DiskBarrier Barrier() const { return DiskBarrier::eachFile; }
    bool InMemory() const { return false; }
    FileId Identity() const { return m_id; }
    // Windows' exclusive open is one step: of two programs opening a file
    // at the same moment one gets it, so a refusal is never both's.
    static bool MayBeARacingOpen(const CFileException&) { return false; }
    // Flush: there is no whole-volume barrier to wait for.
    void SyncFilesystem() { Flush(); }

    std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    // Reads up to count bytes at the position; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes count bytes at the position; fewer is a "disk full" error (-1).
    void Write(const void* buffer, std::size_t count);
    // Waits until the data written so far is on the disk.
    void Flush();
    void SetLength(std::uint64_t length);
    // SetLength for cleaning up after a failure: reports nothing.
    void TrySetLength(std::uint64_t length) noexcept;
    void Close();

    // The file's full path (UTF-8), made of the path it was opened with.
    std::string GetFilePath() const;

private:
    void Abort() noexcept;

    const SysCalls& m_sys;
    HANDLE m_look = INVALID_HANDLE_VALUE; // from Look to OpenLooked
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::string m_path; // as given
    std::wstring m_fullPath;
    FileId m_id;
    SignalHold m_hold;
};
