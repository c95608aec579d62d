#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The length of a key block, and so the most bytes of a key that count.
inline constexpr std::size_t kKeyLength = 8;

// The first 8 bytes of a locked file: the key's bytes, then zero bytes up to 8.
using KeyBlock = std::array<char, kKeyLength>;

// A key is at most its first 8 bytes, and ends at its first zero byte.
std::string_view KeyBytes(std::string_view key);

KeyBlock MakeKeyBlock(std::string_view key);

// Whether key unlocks a file whose first bytes are block: the key equals the
// stored key (the block up to its first zero byte) in length and bytes. An
// empty key matches nothing: no block the program writes starts with zero.
bool KeyMatches(std::string_view key, const KeyBlock& block);
