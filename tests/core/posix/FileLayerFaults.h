#pragma once

// The Linux side of the file layer's shared contract test
// (tests/core/FileContractTest.cpp): the errors it injects through
// FaultySysCalls, and what it asks of the system.

#include "FaultySysCalls.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstddef>
#include <optional>

namespace faults {

using OsError = int;
constexpr OsError kFailure = EIO;
constexpr OsError kOutOfMemory = ENOMEM;
// The calls of one SetLength: ftruncate.
constexpr std::size_t kCallsOfSetLength = 1;

// Whether the calling thread holds the signals (SIGINT among them).
inline std::optional<bool> SignalsHeld()
{
    sigset_t current;
    sigemptyset(&current);
    pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, SIGINT) == 1;
}

inline bool NothingOpen(const FaultySysCalls& sys)
{
    return sys.OpenDescriptors().empty();
}

} // namespace faults
