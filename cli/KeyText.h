#pragma once

#include "cli/Arguments.h"
#include "core/KeyBlock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// The first line of a key source, without its line ending ("\n" or "\r\n").
// Only a key's first 8 bytes ever count, so only those are kept; the length
// and whether a zero byte occurs anywhere in the line are kept as well, so
// that a line of any size is judged in constant memory.
struct KeyText {
    std::string head;         // the first min(length, 8) bytes
    std::uint64_t length = 0; // bytes in the whole line
    bool hasZero = false;

    void Append(char byte);
    bool operator==(const KeyText&) const = default;
};

// Reads up to and including the first "\n" (or to the end) from fd.
// Sets errno and returns nothing when a read fails.
std::optional<KeyText> ReadKeyLine(int fd);

// Why a key cannot be used for command, or nothing when it can. Never
// quotes the key.
std::optional<std::string> KeyProblem(Command command, const KeyText& key);

} // namespace cli
