#include "core/FileChange.h"

#include "core/FileException.h"

#include "core/File.h"
// The system's own (core/posix or core/win, chosen by the build).
#include "SysCalls.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kBlockSize = kKeyLength;

[[noreturn]] void ThrowPastEnd(const std::string& path)
{
    throw CFileException(CFileException::endOfFile, -1, path);
}

} // namespace

FileChange::FileChange(const SysCalls& sys)
    : m_file(std::make_unique<CFile>(sys))
{
}

FileChange::~FileChange() = default;

FileId FileChange::Look(const std::string& path)
{
    m_path = path;
    return m_file->Look(path);
}

void FileChange::Close()
{
    m_file->Close();
}

FileChange::Plan FileChange::Open(BatchOperation operation, std::string_view key)
{
    // The length and the first bytes are read through the locked handle that
    // writes the file, so nobody can change them between reading and writing.
    m_lock = operation != BatchOperation::decrypt;
    m_length = m_file->OpenLooked();
    m_block = MakeKeyBlock(key);
    if (m_lock) {
        // A file of 1 to 7 bytes has no room for the key block without
        // overwriting its own saved header.
        if (m_length > 0 && m_length < kBlockSize)
            ThrowPastEnd(m_path);
        if (m_file->Read(m_first.data(), m_first.size()) != std::min(m_length, kBlockSize))
            ThrowPastEnd(m_path);
        if (operation == BatchOperation::encryptUnlessLocked && m_length >= kBlockSize
            && m_first == m_block) {
            m_leftAlone = BatchOutcome::alreadyLocked;
            m_file->Close();
            return Plan::leaveAlone;
        }
        m_empty = m_length == 0;
        return m_empty ? Plan::oneWrite : Plan::twoSteps;
    }
    m_file->Read(m_first.data(), m_first.size());
    if (!KeyMatches(key, m_first)) {
        // Released before the caller reports the wrong key and waits on the user.
        m_leftAlone = BatchOutcome::invalidKey;
        m_file->Close();
        return Plan::leaveAlone;
    }
    if (m_length < kBlockSize)
        ThrowPastEnd(m_path);
    m_file->Seek(static_cast<std::int64_t>(m_length - kBlockSize), CFile::begin);
    if (m_file->Read(m_saved.data(), m_saved.size()) != m_saved.size())
        ThrowPastEnd(m_path);
    return Plan::twoSteps;
}

void FileChange::FirstStep()
{
    try {
        m_firstTried = true;
        if (m_lock) {
            // The saved header first: it must be on the disk before its
            // original is overwritten.
            m_file->Seek(0, CFile::end);
            m_file->Write(m_first.data(), m_first.size());
        } else {
            // The restored start first: it must be on the disk before the
            // saved copy is cut off. (A failed move changes nothing.)
            m_firstTried = false;
            m_file->Seek(0, CFile::begin);
            m_firstTried = true;
            m_file->Write(m_saved.data(), m_saved.size());
        }
    } catch (...) {
        TryUndo();
        throw;
    }
    m_stage = Stage::first;
}

void FileChange::SecondStep()
{
    try {
        if (m_lock) {
            // An empty file's locked form is the key block alone: written in
            // one go, and cut back should the write fall short, the file is
            // only ever empty or locked. (A failed move changes nothing;
            // an empty file's position is at its start already.)
            if (!m_empty)
                m_file->Seek(0, CFile::begin);
            m_secondTried = true;
            m_file->Write(m_block.data(), m_block.size());
        } else {
            m_secondTried = true;
            try {
                m_file->SetLength(m_length - kBlockSize);
            } catch (const CFileException& error) {
                // The file layer knows only its handle here; the report names the file.
                throw CFileException(error.m_cause, error.m_lOsError, m_file->GetFilePath());
            }
            m_cut = true;
        }
    } catch (...) {
        TryUndo();
        throw;
    }
    m_stage = Stage::second;
}

void FileChange::Flush()
{
    try {
        m_file->Flush();
    } catch (...) {
        TryUndo();
        throw;
    }
}

bool FileChange::TrySyncFilesystem() noexcept
{
    try {
        m_file->SyncFilesystem();
        return true;
    } catch (...) {
        return false;
    }
}

void FileChange::PutBack()
{
    Undo();
}

void FileChange::WriteStart(const KeyBlock& bytes)
{
    m_file->Seek(0, CFile::begin);
    m_file->Write(bytes.data(), bytes.size());
}

void FileChange::Undo()
{
    if (m_lock) {
        if (m_empty) {
            if (m_secondTried)
                m_file->SetLength(0);
        } else {
            // Its own start first, should the key write have changed part
            // of it; then its old length, so that no saved header, whole or
            // in part, is left at its end. Should the start not go back, the
            // saved header stays: the file can still be mended.
            if (m_secondTried)
                WriteStart(m_first);
            if (m_firstTried)
                m_file->SetLength(m_length);
        }
    } else {
        if (m_cut) {
            // The saved header back at the end first: the file is then whole
            // (its plain content, then a copy of its first 8 bytes) before
            // the key block goes back over its start.
            m_file->Seek(static_cast<std::int64_t>(m_length - kBlockSize), CFile::begin);
            m_file->Write(m_saved.data(), m_saved.size());
            m_cut = false;
        }
        // The key block back over the start, so that the file stays locked
        // as it was (its saved header is still at its end).
        if (m_firstTried)
            WriteStart(m_first);
    }
    m_stage = Stage::opened;
    m_firstTried = false;
    m_secondTried = false;
}

void FileChange::TryUndo() noexcept
{
    try {
        Undo();
    } catch (...) {
    }
}
