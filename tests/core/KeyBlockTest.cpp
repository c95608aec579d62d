#include "core/KeyBlock.h"

#include <gtest/gtest.h>

TEST(KeyBlock, PadsShortKeysWithZeros)
{
    const KeyBlock block = MakeKeyBlock("abcde");
    EXPECT_EQ(std::string(block.data(), 8), std::string("abcde\0\0\0", 8));
}
