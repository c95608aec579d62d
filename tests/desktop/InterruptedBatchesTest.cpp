// The desktop's side of an interrupted batch: at start one box lists the
// files put right, and nothing is asked; no box when there was nothing.

#include "FakeFront.h"
#include "TestFiles.h"

#include "core/FileLock.h"
#include "core/JournalFile.h"
#include "desktop/DesktopMessages.h"
#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InterruptedBatches, OneBoxAtStartListsTheFilesPutRight)
{
    TempDir dir;
    const std::string plain = Pattern(80, 'd');
    const std::string a = dir / "a.mp4";
    const std::string b = dir / "b.mp4";
    WriteFile(a, plain);
    WriteFile(b, Locked(plain, "Key4Lock"));
    const std::vector<JournalRecord> records = {DescribeForJournal(JournalOperation::lock, a).value(),
                                                DescribeForJournal(JournalOperation::unlock, b).value()};
    WriteFile(a, plain + plain.substr(0, 3));
    WriteFile(b, plain + plain.substr(0, 8));
    {
        std::unique_ptr<JournalFile> journal = JournalFile::Create(JournalFolder().value());
        journal->Replace(EncodeJournal(records));
        journal->Release();
    }

    FakeFront front;
    MainDialogModel model(front.Port());
    model.MendAtStart();
    ASSERT_EQ(front.boxes.size(), 1u);
    EXPECT_EQ(front.boxes[0],
              std::string(DesktopMessages::kInterruptedBatches) + "\n\n" + records[0].path
                  + ": an interrupted lock was undone\n" + records[1].path
                  + ": an interrupted unlock was completed");
    EXPECT_EQ(ReadFile(a), plain);
    EXPECT_EQ(ReadFile(b), plain);

    // Nothing left: no box.
    model.MendAtStart();
    EXPECT_EQ(front.boxes.size(), 1u);
}

} // namespace
