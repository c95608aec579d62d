// The batch's existence check where the system can fail to look: a name
// too long for the file system.
#include "FakeFront.h"
#include "TestFiles.h"

#include "core/FileException.h"
#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

} // namespace

// Only "nothing there" passes a path over; a path that cannot be looked at
// ends the batch with a file error naming it.
TEST(BatchExistenceCheck, AFailureToLookEndsTheBatchNamingThePath)
{
    TempDir dir;
    FakeFront front;
    MainDialogModel model(front.Port());
    const auto makePlain = [&](const std::string& name) {
        WriteFile(dir / name, Plain(name));
        return dir / name;
    };
    const std::string tooLong = dir / std::string(300, 'n');
    front.chosen = {makePlain("1.avi"), tooLong, makePlain("3.avi")};
    try {
        model.OnEncrypt();
        ADD_FAILURE() << "no file error";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_strFileName, tooLong);
    }
    EXPECT_EQ(ReadFile(front.chosen[0]), Locked(Plain("1.avi"), "Abcdefgh"));
    EXPECT_EQ(ReadFile(front.chosen[2]), Plain("3.avi"));
}
