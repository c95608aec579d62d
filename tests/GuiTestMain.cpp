#include "app/FileLockApp.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The desktop program's tests need the application object; without a display
// they run on Qt's offscreen platform, also when started outside CTest.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    CFileLockApp app(argc, argv);
    return RUN_ALL_TESTS();
}
