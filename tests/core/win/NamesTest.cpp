// Any file name works: names in any script, characters beyond 16 bits, a
// name holding a lone surrogate (which Windows allows), names ending in dots
// or spaces, names Windows would take for devices (CON.mp4), and paths far
// over 260 characters. Errors name the file exactly as it was given, or by its
// full path, in UTF-8.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"
#include "core/Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kKey = "N4mes-Ok";
const std::string kPlain = "0123456789 the names test";

void ExpectRoundTrip(const std::string& path)
{
    WriteFile(path, kPlain);
    int reports = 0;
    const auto locked = CaughtFromOperation(true, path, kKey, reports);
    EXPECT_FALSE(locked.has_value()) << locked->what();
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    const auto unlocked = CaughtFromOperation(false, path, kKey, reports);
    EXPECT_FALSE(unlocked.has_value()) << unlocked->what();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ReadFile(path), kPlain);
}

class UnicodeName : public testing::TestWithParam<const char*>
{};

TEST_P(UnicodeName, LocksUnlocksAndIsNamedInItsErrors)
{
    TempDir dir;
    const std::string path = dir / GetParam();
    ExpectRoundTrip(path);

    const std::string missing = dir / (std::string("missing ") + GetParam());
    int reports = 0;
    const auto error = CaughtFromOperation(true, missing, kKey, reports);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error->GetErrorMessage(), missing + " was not found.");
}

INSTANTIATE_TEST_SUITE_P(Names, UnicodeName,
                         testing::Values("Gr\xC3\xBC\xC3\x9F"
                                         "e und \xC3\x84rger.mp4",
                                         "\xD0\xB2\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBE.mkv",
                                         "\xE6\x98\xA0\xE7\x94\xBB.mp4",
                                         "\xF0\x9F\x8E\xAC clip \xF0\x9F\x8E\xA5.mov", "Cafe\xCC\x81.avi",
                                         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7.mp4",
                                         "a;b,c'd=e+f[g]h!#$%&(){}~.bin"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

TEST(Names, NameHoldingALoneSurrogate)
{
    TempDir dir;
    const std::wstring name = std::wstring(L"half") + L"\xD83C" + L".mp4";
    const std::wstring wide = LongPath(dir.Path()) + L"\\" + name;
    const HANDLE file =
        ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this system cannot make such a name: " << ::GetLastError();
    ::CloseHandle(file);
    const std::string path = dir / Narrow(name);
    ExpectRoundTrip(path);
}

// Folders of 60 characters, five deep, and a file name of 120: over 400
// characters in all, written without the long-path prefix.
std::string LongPathIn(const TempDir& dir)
{
    std::string path = dir.Path();
    for (int level = 0; level < 5; ++level) {
        path += "\\" + std::to_string(level) + std::string(59, 'f');
        MakeFolder(path);
    }
    return path + "\\" + std::string(116, 'n') + ".mp4";
}

TEST(Names, PathsOverTwoHundredSixtyCharacters)
{
    TempDir dir;
    const std::string path = LongPathIn(dir);
    ASSERT_GT(path.size(), 400u);
    ExpectRoundTrip(path);

    // Errors name it in full, without the long-path prefix.
    FaultySysCalls sys;
    sys.FailFirst(FaultySysCalls::Call::write, ERROR_DISK_FULL); // the append of the saved header
    int reports = 0;
    const auto error = CaughtFromOperation(true, path, kKey, reports, sys);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::diskFull);
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(ReadFile(path), kPlain);
}

TEST(Names, RelativePathsAndTheLongFormAsGiven)
{
    TempDir dir;
    MakeFolder(dir / "sub");
    const std::string path = dir / "sub\\clip.mp4";
    WriteFile(path, kPlain);

    const std::wstring saved = [] {
        wchar_t buffer[MAX_PATH];
        return std::wstring(buffer, ::GetCurrentDirectoryW(MAX_PATH, buffer));
    }();
    ASSERT_TRUE(::SetCurrentDirectoryW(LongPath(dir.Path()).c_str()));
    int reports = 0;
    const auto relative = CaughtFromOperation(true, "sub\\..\\sub\\clip.mp4", kKey, reports);
    const auto missing = CaughtFromOperation(true, "sub/missing.mp4", kKey, reports);
    ::SetCurrentDirectoryW(saved.c_str());

    EXPECT_FALSE(relative.has_value()) << relative->what();
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->GetErrorMessage(), "sub/missing.mp4 was not found.");

    const std::string longForm = "\\\\?\\" + path;
    EXPECT_FALSE(CaughtFromOperation(false, longForm, kKey, reports).has_value());
    EXPECT_EQ(ReadFile(path), kPlain);
    EXPECT_EQ(reports, 0);
}

// Windows' own way of making a path full drops trailing dots and spaces and
// takes CON.mp4 for the console; here each name is the file of that name,
// given in full or relative to the current folder.
TEST(Names, TrailingDotsSpacesAndDeviceNamesAreTakenLiterally)
{
    TempDir dir;
    const std::string names[] = {"clip.mp4", "clip.mp4.", "clip.mp4 ", "clip.mp4. .", "CON.mp4", "nul.txt"};
    for (const std::string& name : names)
        WriteFile(dir / name, kPlain + name);
    for (const std::string& name : names)
        ASSERT_EQ(ReadFile(dir / name), kPlain + name) << "this system cannot keep the names apart";

    const std::wstring saved = [] {
        wchar_t buffer[MAX_PATH];
        return std::wstring(buffer, ::GetCurrentDirectoryW(MAX_PATH, buffer));
    }();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const bool relative : {false, true}) {
            if (relative) {
                ASSERT_TRUE(::SetCurrentDirectoryW(LongPath(dir.Path()).c_str()));
            }
            const std::string given = relative ? ".\\" + name : dir / name;
            int reports = 0;
            const auto error = CaughtFromOperation(true, given, kKey, reports);
            EXPECT_FALSE(error.has_value()) << error->what();
            ::SetCurrentDirectoryW(saved.c_str());
            for (const std::string& other : names)
                EXPECT_EQ(ReadFile(dir / other),
                          other == name ? Locked(kPlain + other, kKey) : kPlain + other)
                    << other;
            EXPECT_FALSE(CaughtFromOperation(false, dir / name, kKey, reports).has_value());
            EXPECT_EQ(reports, 0);
        }
    }

    // A missing one is named as given, and not mistaken for the one without the dot.
    int reports = 0;
    const auto missing = CaughtFromOperation(true, dir / "nul.txt.", kKey, reports);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->GetErrorMessage(), dir / "nul.txt." + " was not found.");
    EXPECT_EQ(ReadFile(dir / "nul.txt"), kPlain + "nul.txt");
}

} // namespace
