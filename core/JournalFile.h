#pragma once

#include "core/Journal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the journals live and how they are held (core/posix, core/win).
//
// The user's state folder for the program: $XDG_STATE_HOME/Tarnwell, else
// ~/.local/state/Tarnwell on Linux; %LOCALAPPDATA%\Tarnwell on Windows.
// Nothing when the system names no such place (no home folder).
std::optional<std::string> JournalFolder();

// One journal file, held by this process for as long as the object lives:
// on Linux an flock on it (the folder 0700, the file 0600), on Windows a
// handle that shares neither writing nor deleting. Another process can so
// tell a journal whose batch still runs from one whose process is gone.
class JournalFile
{
public:
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Makes the folder (private to the user) and a new journal in it, held.
    // Raises CFileException (with the journal's path) when it cannot.
    static std::unique_ptr<JournalFile> Create(const std::string& folder);

    // The journals in folder whose process is gone, each now held by this
    // process; none when the folder does not exist. A journal that another
    // process holds is passed over.
    static std::vector<std::unique_ptr<JournalFile>> TakeAbandoned(const std::string& folder);

    const std::string& Path() const { return m_path; }

    // The whole journal as it stands on the disk.
    std::string Read() const;
    // Makes bytes the journal's whole content and, when durable, waits until
    // it is on the disk (the first time also its name in the folder; a
    // journal first written without waiting has its name made durable by
    // the first durable write). Raises CFileException when it cannot.
    void Replace(std::string_view bytes, bool durable = true);
    // Cuts the journal back to its header, without waiting for the disk.
    void Clear() noexcept;
    // Deletes the journal and lets go of it.
    void Remove() noexcept;
    // Lets go of the journal and leaves it where it is.
    void Release() noexcept;

private:
    JournalFile(std::string path, std::intptr_t handle, bool isNew);

    std::string m_path;
    std::intptr_t m_handle;
    bool m_isNew;
};

// path made full for the journal (against the current folder), its names
// exactly as given otherwise.
std::string FullPathForJournal(const std::string& path);

// The same for many paths named from one current folder: here keeps that
// folder once it was looked up (empty at first), so that a chunk of records
// asks the system for it once rather than once a file.
std::string FullPathForJournal(const std::string& path, std::optional<std::string>& here);

// The identity of the file at path (following links), looked at without
// opening it for reading or writing; nothing when it cannot be looked at.
std::optional<FileId> IdentityOf(const std::string& path);

// What the journal says of a file that a batch is about to change with
// operation, looked at without changing it, opening it for writing or
// waiting for it: its full path, identity, length and (for a lock) its first
// 8 bytes. Nothing when it cannot be looked at (it will fail in its turn).
std::optional<JournalRecord> DescribeForJournal(JournalOperation operation, const std::string& path);
std::optional<JournalRecord> DescribeForJournal(JournalOperation operation, const std::string& path,
                                                std::optional<std::string>& here);
