#pragma once

#include "cli/Arguments.h"
#include "core/KeyBlock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cli {

// The most bytes a key source's first line may hold, without its line
// ending. Reading stops one byte past it, so that an endless source (a
// device, a pipe that never ends a line) is refused at once.
inline constexpr std::uint64_t kMaxKeyLineLength = 4096;

// The first line of a key source, without its line ending ("\n" or "\r\n").
// Only a key's first 8 bytes ever count, so only those are kept; the length
// and whether a zero byte occurs anywhere in the line are kept as well, so
// that the line is judged in constant memory.
struct KeyText {
    std::string head;         // the first min(length, 8) bytes
    std::uint64_t length = 0; // bytes in the whole line
    bool hasZero = false;

    void Append(char byte);
    bool operator==(const KeyText&) const = default;
};

// Reads up to and including the first "\n" (or to the end) from fd, but
// stops once the line is longer than kMaxKeyLineLength: its length then
// says so. Sets errno and returns nothing when a read fails. A read that a
// signal interrupts is made again. When waitForInput is given, it is called
// before each read and waits until fd has input; when it returns false
// instead (the question must be asked again), so does ReadKeyLine, with
// errno EINTR.
std::optional<KeyText> ReadKeyLine(int fd, const std::function<bool()>& waitForInput = {});

// Why a key cannot be used for command, or nothing when it can: a line too
// long, a zero byte, a length other than 8 for encrypt. Never quotes the key.
std::optional<std::string> KeyProblem(Command command, const KeyText& key);

} // namespace cli
