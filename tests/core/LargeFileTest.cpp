// Files beyond 2 GiB and 4 GiB, made sparse so that they cost nothing:
// every offset is 64-bit, so the layout holds at any size.

#include "TestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t k2GiB = std::uint64_t{1} << 31;
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

struct Mark {
    std::uint64_t offset;
    std::string bytes;
};

class LargeFile : public testing::TestWithParam<std::uint64_t>
{};

TEST_P(LargeFile, RoundTripsByteForByte)
{
    const std::uint64_t size = GetParam();
    TempDir dir;
    const std::string path = dir / "film.mkv";
    WriteFile(path, "");
    if (const std::optional<std::string> problem = ResizeFile(path, size))
        GTEST_SKIP() << "no sparse file of " << size << " bytes here: " << *problem;
    // Distinctive bytes at the start, across 2 GiB and 4 GiB, and at the end.
    std::vector<Mark> marks = {{0, "HEADER!!-start"}};
    for (const std::uint64_t edge : {k2GiB, k4GiB})
        if (edge + 8 <= size - 16)
            marks.push_back({edge - 8, "[across " + std::to_string(edge) + "]"});
    marks.push_back({size - 8, "TAILEND!"});
    for (const Mark& mark : marks)
        WriteAt(path, mark.offset, mark.bytes);

    EncryptFile(path, "BigFile1");
    ASSERT_EQ(FileSize(path), size + 8);
    EXPECT_EQ(ReadAt(path, 0, 14), "BigFile1-start");
    for (std::size_t i = 1; i < marks.size(); ++i)
        EXPECT_EQ(ReadAt(path, marks[i].offset, marks[i].bytes.size()), marks[i].bytes);
    EXPECT_EQ(ReadAt(path, size, 8), "HEADER!!");

    EXPECT_EQ(DecryptFile(path, "BigFile1"), DecryptResult::unlocked);
    ASSERT_EQ(FileSize(path), size);
    for (const Mark& mark : marks)
        EXPECT_EQ(ReadAt(path, mark.offset, mark.bytes.size()), mark.bytes);
}

// Plain sizes whose locked files reach 2^31 + 8, straddle and pass 4 GiB.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeFile, testing::Values(k2GiB, k4GiB - 4, k4GiB + 4, 5 * (k4GiB / 4) + 13),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
