#include "desktop/qt/FileLockApp.h"

int main(int argc, char** argv)
{
    // The program takes no arguments: not even Qt's own (-style, -reverse,
    // -qwindowgeometry...) may change what it shows.
    int noArguments = argc > 0 ? 1 : 0;
    CFileLockApp app(noArguments, argv);
    app.InitInstance();
    return 0;
}
