#pragma once

#include "core/FileLock.h"

// The platform's system-call seam (SysCalls.h of core/posix or core/win),
// named only: its header brings the system's own headers, which the
// interface of the core does without.
class SysCalls;

// EncryptFile and DecryptFile making their system calls through sys, so
// that tests can make any of them fail.
void EncryptFile(const std::string& path, std::string_view key, const SysCalls& sys);
[[nodiscard]] DecryptResult DecryptFile(const std::string& path, std::string_view key, const SysCalls& sys);
