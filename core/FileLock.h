#pragma once

// The platform's system-call seam (core/posix or core/win).
#include "SysCalls.h"

#include <functional>
#include <string>
#include <string_view>

// Locks one file in place: its first 8 bytes move to its end and the key
// block takes their place. Nothing else changes; this is not a cipher.
// Raises CFileException when a step fails; the file is then as that step
// left it (see the steps in the implementation).
void EncryptFile(const std::string& path, std::string_view key,
                 const SysCalls& sys = SystemCalls());

// Called when the key does not unlock the file, after the file has been
// closed; DecryptFile returns once the call has returned.
using InvalidKeyReport = std::function<void()>;

// Unlocks one file locked with key: the saved first 8 bytes go back to the
// start and the file is shortened by 8. When the key does not match, the file
// is left alone and reportInvalidKey is called. Raises CFileException when a
// step fails.
void DecryptFile(const std::string& path, std::string_view key,
                 const InvalidKeyReport& reportInvalidKey,
                 const SysCalls& sys = SystemCalls());
