#include "desktop/FailureReport.h"

#include <gtest/gtest.h>

TEST(IconRule, AddsTheExclamationOnlyToABoxWithoutAnIcon)
{
    using namespace BoxStyle;
    const struct {
        unsigned style, result;
    } cases[] = {
        {kOk, kOk | kIconExclamation},
        {kOk | kIconStop, kOk | kIconStop},
        {kOk | 0x20, kOk | 0x20},
        {kOk | kSystemModal, kOk | kSystemModal | kIconExclamation},
        {kIconExclamation | kSystemModal, kIconExclamation | kSystemModal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyIconRule(c.style), c.result) << std::hex << c.style;
}
