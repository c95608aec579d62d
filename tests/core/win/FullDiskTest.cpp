// A full drive: Encrypt is refused and the file keeps its length and bytes;
// Decrypt, which needs no new room, still works. Runs on drive Q:, a small
// drive that tools/wine-run --small-drive provides; skips without it.

#include "Caught.h"
#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const std::string kKey = "FullDisk";
const std::string kDrive = "Q:\\";

class FullDrive : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR)
            GTEST_SKIP() << "no small drive Q: (run through tools/wine-run --small-drive)";
        folder = kDrive + "quorvel-full-disk-" + std::to_string(::GetCurrentProcessId());
        MakeFolder(folder);
    }

    void TearDown() override
    {
        if (!folder.empty())
            RemoveAll(LongPath(folder));
    }

    // Fills the drive up to its last byte.
    void Fill()
    {
        const HANDLE filler = ::CreateFileW(LongPath(folder + "\\filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(filler, INVALID_HANDLE_VALUE);
        const std::string chunk(512, 'f');
        DWORD written = 0;
        while (::WriteFile(filler, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr)
               && written == chunk.size()) {
        }
        while (::WriteFile(filler, chunk.data(), 1, &written, nullptr) && written == 1) {
        }
        ::CloseHandle(filler);
    }

    std::string folder;
};

// A plain file that ends on a page boundary (the append gets no byte in)
// and one that ends 3 bytes before it (room for 3 bytes only).
class FullDriveSizes : public FullDrive, public testing::WithParamInterface<std::size_t>
{};

TEST_P(FullDriveSizes, EncryptIsRefusedAndTheFileKeepsItsLength)
{
    const std::string path = folder + "\\clip.mp4";
    const std::string plain = Pattern(GetParam());
    WriteFile(path, plain);
    Fill();

    int reports = 0;
    const auto error = CaughtFromOperation(true, path, kKey, reports);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::diskFull);
    // The system's own "disk full", or a short write (-1).
    EXPECT_TRUE(error->m_lOsError == ERROR_DISK_FULL || error->m_lOsError == -1) << error->m_lOsError;
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(error->GetErrorMessage(), "Disk full while accessing " + path + ".");
    EXPECT_EQ(ReadFile(path), plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullDriveSizes, testing::Values(4096, 4093),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_F(FullDrive, DecryptSucceeds)
{
    const std::string path = folder + "\\clip.mp4";
    const std::string plain = Pattern(4096);
    WriteFile(path, Locked(plain, kKey));
    Fill();

    int reports = 0;
    EXPECT_FALSE(CaughtFromOperation(false, path, kKey, reports).has_value());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ReadFile(path), plain);
}

} // namespace
