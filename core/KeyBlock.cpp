/*
 * Cuts keys down to the bytes that count, through KeyBytes both when a block is made and when one
 * is matched, so that the two agree.
 */
#include "core/KeyBlock.h"

#include <algorithm>

std::string_view KeyBytes(std::string_view key)
{
    key = key.substr(0, kKeyLength);
    // Without a zero byte, find gives npos and everything stays.
    return key.substr(0, key.find('\0'));
}

KeyBlock MakeKeyBlock(std::string_view key)
{
    KeyBlock block{};
    const std::string_view bytes = KeyBytes(key);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

bool KeyMatches(std::string_view key, const KeyBlock& block)
{
    const std::string_view bytes = KeyBytes(key);
    const std::string_view stored(block.data(), block.size());
    return !bytes.empty() && bytes == stored.substr(0, stored.find('\0'));
}
