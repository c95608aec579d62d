#pragma once

#include "core/Batch.h"

// The platform's system-call seam (SysCalls.h of core/posix or core/win),
// named only, as in core/FileLockSeam.h.
class SysCalls;

// RunFileBatch making its system calls through sys, so that tests can make
// any of them fail. workers: the threads a chunk's steps may use besides the
// caller's (none: every call on the caller's thread, in the files' order);
// by default as the filesystem suits.
inline constexpr unsigned kWorkersBySystem = ~0U;
BatchEnd RunFileBatch(std::span<const std::string_view> paths, const BatchOptions& options,
                      BatchObserver& observer, const SysCalls& sys, unsigned workers = kWorkersBySystem);
