#pragma once

#include <string>

// Names the filesystem that holds a directory, e.g. "ext4 (/dev/vda, mounted
// on /)", from the mount table; fsync costs depend on it.
std::string DescribeFilesystem(const std::string& directory);
