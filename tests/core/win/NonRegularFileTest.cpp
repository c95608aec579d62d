// Paths that are no file on a drive or a share, or that cannot name one,
// are refused before anything is opened for reading or writing: folders,
// devices ("\\.\" paths), paths that are not UTF-8. Missing files and
// folders get their own causes. Names are taken as given: "CON" is a file
// of that name in the current folder, not the console.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace {

using Call = FaultySysCalls::Call;

// One refused path and the error it must raise. The path is made by a function because some rows
// need the test's own folder, which exists only while the test runs, long after the table is
// filled.
struct OddPath {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    CFileException::Cause cause;
    int osError; // -1: refused by the file layer itself
};

// Found by googletest through the namespace of its argument; a failing row is then printed by its
// name instead of as raw bytes.
void PrintTo(const OddPath& row, std::ostream* out)
{
    *out << row.name;
}

// For paths that need no folder. The string is captured by value, as the function outlives this
// call.
std::function<std::string(const TempDir&)> Fixed(std::string path)
{
    return [path](const TempDir&) { return path; };
}

// The osError column tells who refused: -1 where the file layer did so by itself, a Windows code
// where the system was asked and found nothing. The bare names CON, NUL and COM1 are looked up in
// the current folder, so their rows hold only while it has no such files. ZeroInside gives the
// length 9 (4 for "clip", 1 for the zero, 4 for ".mp4") because a string built from the literal
// alone would end at the zero, as "clip".
const OddPath kOddPaths[] = {
    {"Folder",
     [](const TempDir& dir) {
         MakeFolder(dir / "folder");
         return dir / "folder";
     },
     CFileException::accessDenied, -1},
    {"FolderWithTrailingSeparator",
     [](const TempDir& dir) {
         MakeFolder(dir / "folder");
         return dir / "folder\\";
     },
     CFileException::accessDenied, -1},
    {"Con", Fixed("CON"), CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    {"Nul", Fixed("NUL"), CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    {"Com1", Fixed("COM1"), CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    {"DeviceConsole", Fixed("\\\\.\\CON"), CFileException::accessDenied, -1},
    {"DeviceVolume", Fixed("\\\\.\\C:"), CFileException::accessDenied, -1},
    {"DeviceDisk", Fixed("\\\\.\\PhysicalDrive0"), CFileException::accessDenied, -1},
    {"DevicePipe", Fixed("\\\\.\\pipe\\quorvel"), CFileException::accessDenied, -1},
    {"DeviceFileOnDrive", Fixed("\\\\.\\C:\\windows\\win.ini"), CFileException::accessDenied, -1},
    {"GlobalRoot", Fixed("\\\\?\\GLOBALROOT\\Device\\Null"), CFileException::accessDenied, -1},
    {"LongFormVolume", Fixed("\\\\?\\C:"), CFileException::accessDenied, -1},
    {"Missing", [](const TempDir& dir) { return dir / "missing.mp4"; }, CFileException::fileNotFound,
     ERROR_FILE_NOT_FOUND},
    {"MissingFolder", [](const TempDir& dir) { return dir / "none\\clip.mp4"; }, CFileException::badPath,
     ERROR_PATH_NOT_FOUND},
    {"NotUtf8", [](const TempDir& dir) { return dir / "clip\xFF.mp4"; }, CFileException::badPath, -1},
    {"ZeroInside", [](const TempDir& dir) { return dir / std::string("clip\0.mp4", 9); },
     CFileException::badPath, -1},
    {"Empty", Fixed(""), CFileException::badPath, -1},
};

class NotAFile : public testing::TestWithParam<OddPath>
{};

TEST_P(NotAFile, IsRefusedWithoutBeingOpened)
{
    TempDir dir;
    const OddPath& row = GetParam();
    const std::string path = row.make(dir);

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        // A new one for each direction, so that Calls() below holds this round's calls alone.
        FaultySysCalls sys;
        int reports = 0;
        const auto error = CaughtFromOperation(encrypt, path, "abcdefgh", reports, sys);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, row.cause);
        EXPECT_EQ(error->m_lOsError, row.osError);
        EXPECT_EQ(error->m_strFileName, path);
        EXPECT_EQ(reports, 0);
        // Only the reopen is ruled out: a look at the path may call the system, but the step that
        // opens it for reading and writing must not be reached.
        const auto calls = sys.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::reopen), 0)
            << "opened for reading and writing";
    }
}

// The row names become part of the test names, which googletest wants unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, NotAFile, testing::ValuesIn(kOddPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// The name is a file when the operation starts and a folder by the time the create call runs. A
// look made before that call is then out of date, so the refusal has to come from the open itself
// or from what it gave.
TEST(NotAFile, FolderSwappedInAfterTheLookIsRefused)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789ABCDEF");

    FaultySysCalls sys;
    sys.BeforeEachCall([&](Call call, std::size_t) {
        // Runs just before the create call goes through. The file is deleted first, as a folder
        // cannot take a name in use.
        if (call == Call::create) {
            ::DeleteFileW(LongPath(path).c_str());
            MakeFolder(path);
        }
    });
    int reports = 0;
    const auto error = CaughtFromOperation(true, path, "abcdefgh", reports, sys);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::accessDenied);
    EXPECT_EQ(error->m_strFileName, path);
    // Whatever was opened before the refusal must be closed again.
    EXPECT_TRUE(sys.OpenHandles().empty());
    const auto calls = sys.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::write), 0);
    EXPECT_TRUE(::GetFileAttributesW(LongPath(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// What the handle of a volume says, opened through a link to it: on a disk,
// as a file is, but with none of the attributes a file always has.
class VolumeBehindTheName : public FaultySysCalls
{
public:
    BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) const override
    {
        // The base class answers first, so the size, the volume and the other fields stay as they
        // were; a failed call is passed on untouched.
        const BOOL known = FaultySysCalls::GetFileInformationByHandle(file, info);
        if (known)
            info->dwFileAttributes = 0;
        return known;
    }
};

// The file is an ordinary one and only its attributes are faked as 0, so it is the check of those
// attributes that has to cause the refusal.
TEST(NotAFile, VolumeBehindALinkIsNeverOpenedForWriting)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789ABCDEF");
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        VolumeBehindTheName sys;
        int reports = 0;
        const auto error = CaughtFromOperation(encrypt, path, "abcdefgh", reports, sys);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CFileException::accessDenied);
        EXPECT_EQ(error->m_lOsError, -1);
        EXPECT_EQ(error->m_strFileName, path);
        const auto calls = sys.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::reopen), 0)
            << "opened for reading and writing";
        EXPECT_TRUE(sys.OpenHandles().empty());
    }
    EXPECT_EQ(ReadFile(path), "0123456789ABCDEF");
}

// Links are followed, as before: a link to a file locks that file and stays
// a link; a link to a folder is refused as the folder is.
TEST(SymbolicLink, FileLinkLocksItsTargetAndFolderLinkIsRefused)
{
    TempDir dir;
    const std::string target = dir / "target.mp4";
    WriteFile(target, "0123456789ABCDEF");
    MakeFolder(dir / "folder");
    const std::string fileLink = dir / "file-link.mp4";
    const std::string folderLink = dir / "folder-link";
    // Relative targets, as links within a folder are usually made.
    if (!::CreateSymbolicLinkW(LongPath(fileLink).c_str(), L"target.mp4",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        || !::CreateSymbolicLinkW(LongPath(folderLink).c_str(), L"folder",
                                  SYMBOLIC_LINK_FLAG_DIRECTORY
                                      | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system cannot make symbolic links here: " << ::GetLastError();

    // Some systems make the link but do not follow it, which this plain open finds out. It shares
    // the file for reading only, so it is closed before the lock, whose open for writing it would
    // block.
    const HANDLE followed = ::CreateFileW(LongPath(fileLink).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (followed == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this system makes links that its own opens do not follow: " << ::GetLastError();
    ::CloseHandle(followed);
    int reports = 0;
    const auto locked = CaughtFromOperation(true, fileLink, "Link-Key", reports);
    EXPECT_FALSE(locked.has_value()) << locked->what();
    // Read by the target's own name: the bytes must have changed there, not in a new file put in
    // the link's place.
    EXPECT_EQ(ReadFile(target), Locked("0123456789ABCDEF", "Link-Key"));
    EXPECT_TRUE(::GetFileAttributesW(LongPath(fileLink).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_FALSE(CaughtFromOperation(false, fileLink, "Link-Key", reports).has_value());
    EXPECT_EQ(ReadFile(target), "0123456789ABCDEF");

    const auto error = CaughtFromOperation(true, folderLink, "Link-Key", reports);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::accessDenied);
    EXPECT_EQ(reports, 0);
}

} // namespace
