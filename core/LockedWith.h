#pragma once

#include <string>
#include <string_view>

// Whether the file at path starts with the key block of key: locked with it
// (at least once). Opened as the operations open a file (core/FileLock.h:
// only a regular file, held exclusively), read, and closed. Raises
// CFileException as they do when it cannot be opened or read.
bool IsLockedWith(const std::string& path, std::string_view key);
