#pragma once

// Files that other programs are at work on too, for the tests of each
// system: a plain file and a locked one that another program holds, and
// files two programs race on.

#include "Caught.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A plain file and a file locked with key, both holding plain, in dir.
struct PlainAndLocked {
    std::string plain;
    std::string locked;
};

inline PlainAndLocked MakePlainAndLocked(const TempDir& dir, const std::string& plain, std::string_view key)
{
    PlainAndLocked files{dir / "plain.mp4", dir / "locked.mp4"};
    WriteFile(files.plain, plain);
    WriteFile(files.locked, Locked(plain, key));
    return files;
}

// While another program has them, Encrypt of the plain file and Decrypt of
// the locked one are each refused: a sharing violation, with the system's
// error osError, naming the file as given, in the words the user reads.
inline void ExpectBothRefusedAsShared(const PlainAndLocked& files, std::string_view key, int osError)
{
    int reports = 0;
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        const std::string& path = encrypt ? files.plain : files.locked;
        const auto error = CaughtFromOperation(encrypt, path, key, reports);
        ASSERT_TRUE(error.has_value()) << "changed while another program had it";
        EXPECT_EQ(error->m_cause, CFileException::sharingViolation);
        EXPECT_EQ(error->m_lOsError, osError);
        EXPECT_EQ(error->m_strFileName, path);
        EXPECT_EQ(error->GetErrorMessage(), "A sharing violation occurred while accessing " + path + ".");
    }
    EXPECT_EQ(reports, 0);
}

// Files that two programs race on, in dir: each of a length and bytes of
// its own.
struct RacedFiles {
    std::vector<std::string> paths;
    std::vector<std::string> originals;

    explicit RacedFiles(const TempDir& dir)
    {
        for (int i = 0; i < 4; ++i) {
            paths.push_back(dir / ("clip" + std::to_string(i) + ".mp4"));
            originals.push_back(Pattern(40 + 8 * static_cast<std::size_t>(i), static_cast<char>('A' + i)));
            WriteFile(paths.back(), originals.back());
        }
    }

    // Every one holds again what it held at the start.
    void ExpectAsTheyWere() const
    {
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(ReadFile(paths[i]), originals[i]) << paths[i];
    }
};
