// The states an interrupted lock or unlock can leave, as the power-cut tests
// tell them apart: each one docs/INTERRUPTED-BATCHES.md names, and what a
// loss of bytes looks like next to them.
#include "FileStates.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kKey = "State4Ky";

TEST(FileStates, TellsEveryStateApartAndKnowsWhichTheDocsName)
{
    const std::string plain = Pattern(100, 'p');
    // 108 bytes: the key, the plain text from offset 8, then its first eight bytes.
    const std::string locked = Locked(plain, kKey);
    // One way the file may be found, the text Describe gives for it, and whether the state is
    // named for ext4 and for tmpfs. A state can have a description and be named for neither, as
    // three appended zero bytes show.
    struct Row {
        const char* what;
        std::string found;
        const char* described;
        bool namedOnExt4;
        bool namedOnTmpfs;
    };
    // The tail decides. Three zero bytes followed by bytes 3 to 7 of the start fit an append whose
    // first part was lost; the same zeros followed by "12345" fit nothing. The key over the start
    // with no copy at the end is unexplained too, since the original eight bytes are gone.
    const Row rows[] = {
        {"as it was", plain, "plain", true, true},
        {"locked", locked, "locked", true, true},
        {"its first 8 bytes appended", plain + plain.substr(0, 8), "plain + 8 of its first bytes", true,
         true},
        {"3 of them", plain + plain.substr(0, 3), "plain + 3 of its first bytes", true, true},
        {"8 zero bytes appended", plain + std::string(8, '\0'), "plain + 8 zero bytes", true, false},
        {"3 zero bytes appended", plain + std::string(3, '\0'), "plain + 3 zero bytes", false, false},
        {"3 zero bytes and the rest of its first 8", plain + std::string(3, '\0') + plain.substr(3, 5),
         "plain + 3 zero bytes and the last 5 of its first 8", true, false},
        {"3 zero bytes and other bytes", plain + std::string(3, '\0') + "12345", "unexplained", false, false},
        {"9 bytes appended", plain + plain.substr(0, 8) + "x", "unexplained", false, false},
        {"other bytes appended", plain + "12345678", "unexplained", false, false},
        {"the key over the start, nothing appended", locked.substr(0, plain.size()), "unexplained", false,
         false},
        {"locked and cut", locked.substr(0, locked.size() - 8) + std::string(8, '\0'), "unexplained", false,
         false},
        {"a byte lost from the end", plain.substr(0, plain.size() - 1), "unexplained", false, false},
        {"a byte changed inside", plain.substr(0, 50) + "!" + plain.substr(51), "unexplained", false, false},
        {"empty", "", "unexplained", false, false},
    };
    for (const Row& row : rows) {
        const FoundState state = ClassifyFile(row.found, plain, kKey);
        EXPECT_EQ(Describe(state), row.described) << row.what;
        EXPECT_EQ(NamedInInterruptedBatches(state, "ext4"), row.namedOnExt4) << row.what;
        EXPECT_EQ(NamedInInterruptedBatches(state, "tmpfs"), row.namedOnTmpfs) << row.what;
    }
}

TEST(FileStates, ALayerMoreIsToldAgainstTheFileWithOneLayerFewer)
{
    const std::string plain = Pattern(40, 'q');
    const std::string once = Locked(plain, "FirstKey");
    const std::string twice = Locked(once, kKey);
    // Sizes are 40, 48 and 56 bytes. The file to compare with is the one from just before the last
    // lock.
    EXPECT_EQ(ClassifyFile(twice, once, kKey).state, FileState::locked);
    // The start appended here is "FirstKey", the outer key block, not the first bytes of plain.
    EXPECT_EQ(ClassifyFile(once + once.substr(0, 8), once, kKey).state, FileState::ownStart);
    // Measured against plain, two layers are more than one lock can explain.
    EXPECT_EQ(ClassifyFile(twice, plain, kKey).state, FileState::unexplained);
}

} // namespace
