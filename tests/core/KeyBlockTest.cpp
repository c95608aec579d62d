// The key block and the rule by which a key unlocks a file's first 8 bytes.

#include "core/KeyBlock.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Copies at most eight bytes, and a shorter string leaves the rest of the block zero, because copy
// adds no terminator or padding of its own.
KeyBlock Block(const std::string& bytes)
{
    KeyBlock block{};
    bytes.copy(block.data(), block.size());
    return block;
}

TEST(KeyBlock, IsTheKeysFirstEightBytesPaddedWithZeros)
{
    const struct {
        std::string key;
        std::string block;
    } rows[] = {
        // clang-format off
        {"abcdefgh", "abcdefgh"},
        {"abcde", "abcde\0\0\0"s},
        {"", "\0\0\0\0\0\0\0\0"s},
        {"abcdefghijk", "abcdefgh"},
        {"ab\0cdefg"s, "ab\0\0\0\0\0\0"s}, // a key ends at its first zero byte
        // clang-format on
    };
    for (const auto& row : rows) {
        const KeyBlock block = MakeKeyBlock(row.key);
        // The string is built with an explicit length so that padding zeros are compared too; read
        // as a C string, "abcde" and its three zeros would end after five characters.
        EXPECT_EQ(std::string(block.data(), block.size()), row.block) << "key \"" << row.key << '"';
    }
}

// A key shorter than eight bytes needs a zero right after it in the block, and what follows that
// zero is ignored: "abcde" matches "abcde\0XY" but not "abcdeXYZ". An empty key matches nothing,
// not even eight zeros.
TEST(KeyBlock, KeyMatchesTheStoredKeyExactly)
{
    const struct {
        std::string key;
        std::string block;
        bool matches;
    } rows[] = {
        // clang-format off
        {"abcdefgh", "abcdefgh", true},
        {"abcdefgh", "abcdefgH", false},
        {"ABCDEFGH", "abcdefgh", false},
        {"abcdefghXYZ", "abcdefgh", true},
        {"abcde", "abcde\0\0\0"s, true},
        {"abcde", "abcde\0XY"s, true},
        {"abcde", "abcdeXYZ", false},
        {"abcd", "abcde\0\0\0"s, false},
        {"abcdef", "abcde\0f\0"s, false},
        {"a b c d ", "a b c d ", true},
        {"", "\0\0\0\0\0\0\0\0"s, false},
        {"", "\0abcdefg"s, false},
        {"", "abcdefgh", false},
        // clang-format on
    };
    for (const auto& row : rows)
        EXPECT_EQ(KeyMatches(row.key, Block(row.block)), row.matches)
            << "key \"" << row.key << "\" against block \"" << row.block << '"';
}

} // namespace
