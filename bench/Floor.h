#pragma once

#include "core/KeyBlock.h"

#include <string>

// The least work that locking and unlocking one file can do: the bare system
// calls, with no checks beyond their results. The benchmark holds the real
// operations against these. Both throw std::runtime_error naming the file.

// open, flock, fstat, read, lseek, write (append), fdatasync, lseek, write, close
void FloorEncrypt(const std::string& path, const KeyBlock& block);

// open, flock, fstat, read, lseek, read, lseek, write, fdatasync, ftruncate, close
void FloorDecrypt(const std::string& path, const KeyBlock& block);
