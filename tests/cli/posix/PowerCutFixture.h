#pragma once

// What the power-cut tests share: the seed of their random sizes, contents
// and moments, the cases they run (a filesystem, and quorvel-cli's --jobs),
// and a fresh loop image of that filesystem for each test, or the test
// skipped, with the reason, where there can be none.

#include "fsimage/posix/LoopImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <random>
#include <string>

// QUORVEL_POWER_CUT_SEED, or a random seed; printed, so that a run can be
// repeated.
inline std::uint32_t PowerCutSeed()
{
    const char* given = std::getenv("QUORVEL_POWER_CUT_SEED");
    const std::uint32_t seed = given && *given ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))
                                               : std::random_device()();
    std::cout << "QUORVEL_POWER_CUT_SEED=" << seed << "\n";
    return seed;
}

struct PowerCutCase {
    std::string filesystem;
    std::string jobs; // "" for the default
};

inline void PrintTo(const PowerCutCase& c, std::ostream* out)
{
    *out << c.filesystem << (c.jobs.empty() ? ", quorvel-cli's default" : ", --jobs " + c.jobs);
}

inline std::string PowerCutCaseName(const testing::TestParamInfo<PowerCutCase>& info)
{
    return info.param.filesystem + (info.param.jobs.empty() ? "_default" : "_jobs" + info.param.jobs);
}

// Where the images go: $TMPDIR, else /var/tmp.
inline std::string PowerCutImageParent()
{
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/var/tmp";
}

// A loop image of the case's filesystem that can be cut, made for each test.
class PowerCutFixture : public testing::TestWithParam<PowerCutCase>
{
protected:
    void SetUp() override
    {
        if (const auto reason = LoopImageUnavailableReason(GetParam().filesystem))
            GTEST_SKIP() << *reason;
        try {
            m_image = std::make_unique<LoopImage>(GetParam().filesystem, PowerCutImageParent());
        } catch (const LoopImageUnavailable& unavailable) {
            GTEST_SKIP() << unavailable.what();
        }
        if (const auto reason = m_image->CannotCut())
            GTEST_SKIP() << *reason;
    }

    std::unique_ptr<LoopImage> m_image;
};
