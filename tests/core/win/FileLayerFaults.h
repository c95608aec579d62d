#pragma once

// The Windows side of the file layer's shared contract test
// (tests/core/FileContractTest.cpp): the errors it injects through
// FaultySysCalls, and what it asks of the system.

#include "FaultySysCalls.h"

#include <cstddef>
#include <optional>

namespace faults {

// The calls of one SetLength: the move, then the end.
constexpr std::size_t kCallsOfSetLength = 2;
using OsError = DWORD;
constexpr OsError kFailure = ERROR_ACCESS_DENIED;
constexpr OsError kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;

inline bool NothingOpen(const FaultySysCalls& sys)
{
    return sys.OpenHandles().empty();
}

// The hold on the console's events shows only with the events themselves
// (tests/cli/win/HeldEventsTest.cpp).
inline std::optional<bool> SignalsHeld()
{
    return std::nullopt;
}

} // namespace faults
