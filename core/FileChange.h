#pragma once

// One file's lock or unlock cut into the steps a batch interleaves with
// other files' (core/Batch.h), and the one-file operations of
// core/FileLock.h made of the same steps:
//
//   Look, Open            the file held as CFile holds it; what the change
//                         needs read, and whether it is to be changed at all
//   FirstStep             lock: the first 8 bytes appended at the end;
//                         unlock: the saved header written over the key block
//   (barrier)             the first step on the disk
//   SecondStep            lock: the key block over the start (an empty file's
//                         one write); unlock: the file cut by 8
//   (barrier)             the second step on the disk
//   Close
//
// A step that fails puts the file back as it was before the change, as far
// as it can, and raises; so does Undone when a barrier after a step failed.
// The file is whole whatever fails: at worst (the putting back failed too)
// it is the plain content followed by a copy of its first 8 bytes.

#include "core/Batch.h"
#include "core/FileBarrier.h"
#include "core/KeyBlock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The file layer (core/File.h) and the seam of its system calls (SysCalls.h
// of core/posix or core/win), named only: their headers are the core's own
// and bring the system's.
class CFile;
class SysCalls;

class FileChange
{
public:
    // What Open found the file to need.
    enum class Plan {
        leaveAlone, // a wrong key, or already locked: closed, nothing written
        oneWrite,   // an empty file to lock: SecondStep alone
        twoSteps,
    };

    explicit FileChange(const SysCalls& sys);
    ~FileChange();
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;

    // CFile::Look: which file path opens; nothing is held yet.
    FileId Look(const std::string& path);

    // Opens the file looked at and reads what operation needs. leaveAlone
    // closes it at once (LeftAloneAs() says why). Raises as CFile::Open does,
    // and (end of file, path) for a file of 1 to 7 bytes to lock or one
    // shorter than 8 whose start is the key to unlock.
    Plan Open(BatchOperation operation, std::string_view key);
    BatchOutcome LeftAloneAs() const { return m_leftAlone; }

    void FirstStep();
    void SecondStep();

    // The file's own sync, after the step just done; a failure puts the file
    // back as it was and raises.
    void Flush();
    // Puts back, for a batch stopped by another file's failure, a file whose
    // steps went on: as it was before the change. Raises what failed; the
    // file is then whole (see above). Leaves it open.
    void PutBack();

    // CFile::SyncFilesystem, raising nothing: whether it succeeded.
    bool TrySyncFilesystem() noexcept;

    void Close();
    CFile& File() { return *m_file; }

    std::uint64_t LengthBefore() const { return m_length; }
    // The first 8 bytes before the change, and for an unlock the saved header.
    const KeyBlock& FirstBytes() const { return m_first; }
    const KeyBlock& SavedHeader() const { return m_saved; }
    bool Changed() const { return m_stage != Stage::opened; }

private:
    enum class Stage {
        opened,
        first,  // the first step done
        second, // both done
    };

    // Back to what it was before the change, from where the steps got to:
    // raises the first failure.
    void Undo();
    void TryUndo() noexcept;
    void WriteStart(const KeyBlock& bytes);

    const std::unique_ptr<CFile> m_file;
    std::string m_path; // as given
    bool m_lock = true;
    bool m_empty = false;
    Stage m_stage = Stage::opened;
    BatchOutcome m_leftAlone = BatchOutcome::done;
    std::uint64_t m_length = 0;
    KeyBlock m_block{}; // the key block
    KeyBlock m_first{}; // lock: the header to save; unlock: the stored key block
    KeyBlock m_saved{}; // unlock: the saved header
    // Whether the first step's write, and the second's, were tried (a write
    // that fails may have written part of its bytes).
    bool m_firstTried = false;
    bool m_secondTried = false;
    // unlock: whether the cut was made.
    bool m_cut = false;
};
