#pragma once

// The batch engine: locks or unlocks many files, each one durable on the
// disk before it is reported done, and waits for the disk a few times per
// chunk of files rather than once per file. quorvel-cli and both desktop
// programs run their batches on it.
//
// How a batch goes:
//   - The files are taken in their order, in chunks. A chunk holds only files
//     of one filesystem, never two names of one file (a second name of a file
//     already in the chunk starts the next chunk, so it gets its turn after
//     the first name is done, as one file after another would give it), and
//     no more files than the open-file limit leaves room for.
//   - Every file of the chunk is opened and held as EncryptFile/DecryptFile
//     hold one (core/FileLock.h: the safe open, the lease, the locks, the
//     signals that end or stop the program held).
//   - Step 1 on every file of the chunk (lock: its first 8 bytes appended at
//     its end; unlock: the saved header written back over the key block),
//     then one barrier: all of it is on the disk.
//   - Step 2 on every file (lock: the key block over the start; unlock: the
//     file cut by 8), then one barrier.
//   - The files are closed, and only then reported, in their order.
// A barrier is one syncfs of the filesystem where that makes everything
// written to it durable (local disks, tmpfs), else a sync of each file,
// overlapped. A barrier that fails is traced to its files (each synced
// alone) before anything is reported. On a filesystem where two names of one
// file cannot be told apart (FUSE, network filesystems) the files are done
// one after another. A chunk is kept short enough that it holds its files
// for well under a second.
//
// Empty files (lock: the key block is their one write) and files left alone
// (wrong key, already locked, vanished) take no step; a file that cannot be
// opened or read takes none either.

#include "core/KeyBlock.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

// Windows' headers name the system's file-encryption calls by macro (see
// core/FileLock.h); nothing here may be renamed.
#undef EncryptFile
#undef DecryptFile

enum class BatchOperation {
    encrypt,
    // encrypt, but a file that starts with this key's block is left alone
    // (outcome alreadyLocked): what a folder locked in parts needs.
    encryptUnlessLocked,
    decrypt,
};

enum class BatchOutcome {
    // Locked or unlocked, and durable: its final state is on the disk.
    done,
    // decrypt: the file does not start with this key's block; left alone,
    // never written to.
    invalidKey,
    // encryptUnlessLocked: the file starts with this key's block; left alone.
    alreadyLocked,
    // passOverVanished: nothing stood at the path at its turn; nothing done.
    vanished,
    // A step failed; BatchResult::failure says why (a CFileException naming
    // the file, std::bad_alloc, ...). The file is as EncryptFile/DecryptFile
    // leave it after that step's failure: whole.
    failed,
    // stopAtFirstFailure only: a file of the chunk after the failed one, whose
    // first step was done, could not be put back as it was. failure says why.
    // The file is whole: its plain content (for an unlock, the content one
    // layer down) followed by a copy of its own first 8 bytes, 8 bytes longer
    // than it was; cutting those 8 bytes off gives it back as it was.
    notPutBack,
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::done;
    std::exception_ptr failure; // failed, notPutBack
};

// The caller's side of a batch. Every call comes on the thread that called
// RunFileBatch, and only while the batch holds no file at all (between
// chunks): a call may take its time, show a box, wait on a person.
class BatchObserver
{
public:
    virtual ~BatchObserver() = default;

    // Once for each file reached, in the files' order (index into paths),
    // each one only once the file is closed and, when done, durable.
    // With stopAtFirstFailure, after a failed file only notPutBack may still
    // be reported for files after it; those not reported are as they were.
    // (A failure to close a file, which comes once it is done and on the
    // disk, is reported as failed, and the files of its chunk after it, done
    // too, are reported done; the batch then stops after the chunk.)
    virtual void Report(std::size_t index, const BatchResult& result) = 0;

    // Asked before each chunk is opened (with one file after another, before
    // each file): true starts no further file; the batch ends there, every
    // file before it reported.
    virtual bool StopRequested() { return false; }

    // Told before a chunk's files are opened: it starts at first and ends
    // before end at the latest (it may end sooner: at another filesystem, a
    // second name of one of its files, a file that cannot be opened for want
    // of descriptors; the next call says where the next one starts).
    virtual void ChunkStarting(std::size_t first, std::size_t end)
    {
        (void)first;
        (void)end;
    }
};

// What a journal of intentions keeps for one file before it is changed.
struct BatchJournalRecord {
    BatchOperation operation = BatchOperation::encrypt; // never encryptUnlessLocked: encrypt then
    std::string_view path;                              // as given to RunFileBatch
    // The file itself: st_dev and st_ino on Linux, the volume's serial number
    // and the file's index on Windows.
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t lengthBefore = 0; // measured under the locks
    // The file's first 8 bytes before the change: for a lock, the header to
    // be saved at its end; for an unlock, the key block.
    KeyBlock firstBytes{};
    // For an unlock, the saved header (the last 8 bytes); for a lock, zero.
    KeyBlock lastBytes{};
    // The file's filesystem keeps it in memory only (tmpfs, ramfs): a power
    // cut takes the file with it, so only a kill can leave it half changed.
    bool inMemory = false;
};

// A journal of intentions, so that a batch cut short by a power cut can be
// told and mended afterwards. RunFileBatch only calls it.
class BatchJournal
{
public:
    virtual ~BatchJournal() = default;

    // Called on the batch's thread once every file of a chunk is open, held
    // and measured, and before the first byte of any of them is written:
    // records holds one record for each file that is to be changed, in the
    // files' order (files left alone are not in it). It must not open those
    // files: the batch holds them (an open would wait for the lease). Must
    // return only once the records are on the disk (records of files that
    // are all inMemory need only be written: what survives a kill is
    // enough, as no power cut leaves those files behind). Raising changes no file
    // of the chunk: each is closed as it was, reported failed with what was
    // raised, and the batch stops there.
    virtual void BeginChunk(std::span<const BatchJournalRecord> records) = 0;

    // Called after the chunk's last barrier, before its files are closed and
    // reported: each recorded file is now durable in its final state, or
    // (failed or put back) whole as its outcome says. Need not wait for the
    // disk.
    virtual void EndChunk() noexcept = 0;
};

struct BatchOptions {
    BatchOperation operation = BatchOperation::encrypt;
    // At most the first 8 bytes count (core/KeyBlock.h).
    std::string_view key;
    // 0: as the filesystem suits; 1: one file after another, each durable
    // before the next is opened; n: at most n files held at once.
    unsigned jobs = 0;
    // The desktop's rule: the first failure stops the batch at that file.
    // Files after it in its chunk that already took their first step are put
    // back as they were, durably, before anything is reported.
    // Without it (quorvel-cli) every file is tried, whatever befell another.
    bool stopAtFirstFailure = false;
    // A file not found at its turn is reported vanished (the desktop passes
    // over it quietly) rather than failed.
    bool passOverVanished = false;
    BatchJournal* journal = nullptr;
};

struct BatchEnd {
    // The files reported: paths[0, reached). Files from reached on were not
    // touched (but see notPutBack).
    std::size_t reached = 0;
    bool stoppedOnRequest = false; // StopRequested() said so
    bool stoppedOnFailure = false; // stopAtFirstFailure and a file failed
};

// Makes room for the files of the largest chunk in the process's table of
// open files (ReserveRoomForHeldFiles, core/FileBarrier.h), as RunFileBatch
// does before it makes its threads. A program whose threads start before
// its first batch (the desktop's toolkit) calls it before they do.
void ReserveRoomForBatches();

// Runs the batch over paths (UTF-8). Raises nothing for a file: each file's
// fate goes to observer.Report. What observer raises ends the batch with
// nothing held and passes on.
BatchEnd RunFileBatch(std::span<const std::string_view> paths, const BatchOptions& options,
                      BatchObserver& observer);
