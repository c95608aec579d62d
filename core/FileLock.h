#pragma once

// The platform's system-call seam (core/posix or core/win).
#include "SysCalls.h"

#include <string>
#include <string_view>

// Locks one file in place: its first 8 bytes move to its end and the key
// block takes their place. Nothing else changes; this is not a cipher.
// Raises CFileException when a step fails; the file is then as that step
// left it (see the steps in the implementation).
void EncryptFile(const std::string& path, std::string_view key, const SysCalls& sys = SystemCalls());

enum class DecryptResult { unlocked, invalidKey };

// Unlocks one file locked with key: the saved first 8 bytes go back to the
// start and the file is shortened by 8. When the key does not match, the file
// is left alone and closed, and the result says so: a wrong key is no error.
// Raises CFileException when a step fails.
[[nodiscard]] DecryptResult DecryptFile(const std::string& path, std::string_view key,
                                        const SysCalls& sys = SystemCalls());
