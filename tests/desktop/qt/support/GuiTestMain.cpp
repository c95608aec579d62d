#include "desktop/qt/FileLockApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// The desktop program's tests need the application object; without a display
// they run on Qt's offscreen platform, also when started outside CTest. They
// never read the user's own configuration: the configuration folder is a
// fresh one (Qt reads its location once per process, before the first use);
// nor touch the user's recently used list: so is the data folder.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QTemporaryDir data;
    if (!data.isValid())
        return 1;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);

    testing::InitGoogleTest(&argc, argv);
    CFileLockApp app(argc, argv);
    return RUN_ALL_TESTS();
}
