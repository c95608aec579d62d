#pragma once

// windows.h for the file layer and its tests. It names the system's
// file-encryption calls EncryptFile and DecryptFile by macro; those names
// are the core's own functions, and the system's are never called.
#include <windows.h>

#undef EncryptFile
#undef DecryptFile
