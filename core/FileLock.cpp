#include "core/FileLock.h"
#include "core/FileLockSeam.h"

#include "core/FileException.h"
#include "core/KeyBlock.h"

// The platform's file layer (core/posix or core/win, chosen by the build).
#include "File.h"
#include "SysCalls.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint64_t kBlockSize = kKeyLength;

[[noreturn]] void ThrowPastEnd(const std::string& path)
{
    throw CFileException(CFileException::endOfFile, -1, path);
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
        } catch (const CFileException&) {
            file.TrySetLength(0);
            throw;
        }
        file.Close();
        return;
    }
    try {
        file.Seek(0, CFile::end);
        file.Write(header.data(), header.size());
        // The saved header must be on the disk before its original is overwritten.
        file.Flush();
        file.Seek(0, CFile::begin);
    } catch (const CFileException&) {
        // Nothing of the original has been overwritten yet: give the file
        // back its old length, so that no partial header is left at its end.
        file.TrySetLength(length);
        throw;
    }
    file.Write(block.data(), block.size());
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
    file.Write(header.data(), header.size());
    // The restored start must be on the disk before the saved copy is cut off.
    file.Flush();
    file.SetLength(length - kBlockSize);
    file.Close();
    return DecryptResult::unlocked;
}

void EncryptFile(const std::string& path, std::string_view key)
{
    EncryptFile(path, key, SystemCalls());
}

DecryptResult DecryptFile(const std::string& path, std::string_view key)
{
    return DecryptFile(path, key, SystemCalls());
}
