#pragma once

// What the power-cut tests share: the seed of their random sizes, contents
// and moments, the cases they run (a filesystem, and quorvel-cli's --jobs),
// a fresh loop image of that filesystem for each test, or the test skipped,
// with the reason, where there can be none, and the cut of a program that
// is still running.

#include "fsimage/posix/LoopImage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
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

// The power cut of a machine on which program still runs: the program stops
// where it is and says nothing more. Stopped first (SIGSTOP, then waited for
// until it has stopped: the stop completes only once every thread of it is
// out of the kernel, so no call of it is in flight); then gather() reads what
// it has written by then, which is all it ever told; then the cut; then it
// is killed (it went down with the machine) and reaped. A shutdown is no
// instant: a barrier that was under way can still return 0 while the
// filesystem shuts down, or after, without what it covered reaching the
// disk (xfs, ext4), and a program left running would report it; after a
// power cut no program reports anything. Returns the program's wait status when it had
// ended before it could be stopped (and gather() read all it said), else
// nothing.
inline std::optional<int> CutWhileRunning(LoopImage& image, pid_t program,
                                          const std::function<void()>& gather)
{
    if (program <= 0)
        throw std::logic_error("no program to cut while it runs");
    ::kill(program, SIGSTOP);
    int status = 0;
    while (::waitpid(program, &status, WUNTRACED) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid on the program to cut");
    }
    const bool stopped = WIFSTOPPED(status);
    const auto reap = [&] {
        if (!stopped)
            return;
        ::kill(program, SIGKILL);
        while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
    };
    try {
        gather();
        image.Cut();
    } catch (...) {
        reap();
        throw;
    }
    reap();
    return stopped ? std::nullopt : std::optional<int>(status);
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
