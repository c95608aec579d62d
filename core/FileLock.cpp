#include "core/FileLock.h"

#include "core/FileException.h"
#include "core/KeyBlock.h"

// The platform's file layer (core/posix or core/win, chosen by the build).
#include "File.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint64_t kBlockSize = kKeyLength;

[[noreturn]] void ThrowPastEnd(const std::string& path)
{
    throw CFileException(CFileException::endOfFile, -1, path);
}

// Puts 8 bytes back at the start of the file while cleaning up after a
// failure; says whether they are all there.
bool TryWriteStart(CFile& file, const KeyBlock& bytes) noexcept
{
    try {
        file.Seek(0, CFile::begin);
        file.Write(bytes.data(), bytes.size());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

void EncryptFile(const std::string& path, std::string_view key, const SysCalls& sys)
{
    // The length and the header are read through the locked handle that
    // writes the file, so nobody can change them between reading and writing.
    CFile file(sys);
    const std::uint64_t length = file.Open(path);
    // A file of 1 to 7 bytes has no room for the key block without
    // overwriting its own saved header.
    if (length > 0 && length < kBlockSize)
        ThrowPastEnd(path);
    KeyBlock header{};
    if (file.Read(header.data(), header.size()) != std::min(length, kBlockSize))
        ThrowPastEnd(path);

    const KeyBlock block = MakeKeyBlock(key);
    if (length == 0) {
        // An empty file's locked form is the key block alone: written in
        // one go, and cut back should the write fall short, the file is
        // only ever empty or locked.
        try {
            file.Write(block.data(), block.size());
        } catch (...) {
            file.TrySetLength(0);
            throw;
        }
        file.Close();
        return;
    }
    bool startTouched = false;
    try {
        file.Seek(0, CFile::end);
        file.Write(header.data(), header.size());
        // The saved header must be on the disk before its original is overwritten.
        file.Flush();
        file.Seek(0, CFile::begin);
        startTouched = true;
        file.Write(block.data(), block.size());
    } catch (...) {
        // The file goes back to what it was: its own start, should a failed
        // key write have changed part of it, then its old length, so that no
        // saved header, whole or in part, is left at its end. Should the start
        // not go back, the saved header stays: the file can still be mended.
        if (!startTouched || TryWriteStart(file, header))
            file.TrySetLength(length);
        throw;
    }
    file.Close();
}

DecryptResult DecryptFile(const std::string& path, std::string_view key, const SysCalls& sys)
{
    CFile file(sys);
    const std::uint64_t length = file.Open(path);
    KeyBlock stored{};
    file.Read(stored.data(), stored.size());
    if (!KeyMatches(key, stored)) {
        // Released before the caller reports the wrong key and waits on the user.
        file.Close();
        return DecryptResult::invalidKey;
    }
    if (length < kBlockSize)
        ThrowPastEnd(path);

    KeyBlock header{};
    file.Seek(static_cast<std::int64_t>(length - kBlockSize), CFile::begin);
    if (file.Read(header.data(), header.size()) != header.size())
        ThrowPastEnd(path);
    file.Seek(0, CFile::begin);
    try {
        file.Write(header.data(), header.size());
        // The restored start must be on the disk before the saved copy is cut off.
        file.Flush();
        try {
            file.SetLength(length - kBlockSize);
        } catch (const CFileException& error) {
            // The file layer knows only its handle here; the report names the file.
            throw CFileException(error.m_cause, error.m_lOsError, file.GetFilePath());
        }
    } catch (...) {
        // The key block goes back over the start, so that the file stays
        // locked as it was (its saved header is still at its end).
        TryWriteStart(file, stored);
        throw;
    }
    file.Close();
    return DecryptResult::unlocked;
}
