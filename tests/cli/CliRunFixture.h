#pragma once

// The fixture of the tests that run the real quorvel-cli on real files in a
// fresh directory.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

inline const std::string kKey = "Key4Test";
inline const std::string kOtherKey = "Other!Ky";
inline const std::string kContent = "The quick brown fox jumps over the lazy dog.\n";
inline const std::string kUsageHint = "Try 'quorvel-cli --help'.\n";

class CliRun : public testing::Test
{
protected:
    // Runs in the temporary directory, so that file arguments are relative
    // names and show up in the messages exactly as given.
    Outcome Run(const std::vector<std::string>& args,
                const std::optional<std::string>& stdinData = std::nullopt)
    {
        Outcome outcome = RunBuiltCli(args, m_dir.Path(), stdinData);
        // Whatever happened, the key must not show up in any output.
        for (const std::string& key : {kKey, kOtherKey}) {
            EXPECT_EQ(outcome.out.find(key), std::string::npos) << outcome.out;
            EXPECT_EQ(outcome.err.find(key), std::string::npos) << outcome.err;
        }
        return outcome;
    }

    std::string Read(const std::string& name) { return ReadFile(m_dir / name); }
    void Write(const std::string& name, const std::string& content) { WriteFile(m_dir / name, content); }

    TempDir m_dir;
};
