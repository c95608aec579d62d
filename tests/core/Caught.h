#pragma once

#include "core/FileException.h"
#include "core/FileLock.h"
#include "core/FileLockSeam.h"

// The platform's system-call seam (core/posix or core/win).
#include "SysCalls.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Runs action and hands back the file error it raised, if any.
template <typename Action>
std::optional<CFileException> CaughtFileError(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const CFileException& error) {
        return error;
    }
    return std::nullopt;
}

// Locks (encrypt) or unlocks the file at path with key, counts the reports
// of a wrong key, and hands back the file error raised, if any.
inline std::optional<CFileException> CaughtFromOperation(bool encrypt, const std::string& path,
                                                         std::string_view key, int& reports,
                                                         const SysCalls& sys = SystemCalls())
{
    return CaughtFileError([&] {
        if (encrypt)
            EncryptFile(path, key, sys);
        else
            reports += DecryptFile(path, key, sys) == DecryptResult::invalidKey;
    });
}
