#include "TestFiles.h"

#include "core/Utf16.h"
#include "desktop/win/FileLockApp.h"

#include <gtest/gtest.h>

#include <windows.h>

// The Windows desktop program's tests run in one process with the real
// windows, under wine with a display of their own. They never read the
// user's own settings: APPDATA is a fresh folder.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TempDir appData;
    SetEnvironmentVariableW(L"APPDATA", Widen(appData.Path()).value_or(L"").c_str());
    CFileLockApp app;
    app.InitApplication(GetModuleHandleW(nullptr));
    return RUN_ALL_TESTS();
}
