#pragma once

// The walk behind Encrypt and Decrypt, shared by the desktop programs: each
// front lets the user choose the files and gives the walk its own existence
// check, key field and progress.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One per-file operation: a path and the key (at most 8 bytes), both as the
// core takes them.
using FileOperation = std::function<void(const std::string& path, const std::string& key)>;

// The operations behind the two buttons. Decrypt calls reportInvalidKey for a
// file whose key does not match (the file left alone) and returns when that
// call has returned, so that the walk goes on with the next file.
FileOperation EncryptOperation();
FileOperation DecryptOperation(std::function<void()> reportInvalidKey);

// What a front gives the walk.
struct WalkSteps {
    // Whether the path names an existing file or folder at this moment.
    std::function<bool(const std::string& path)> exists;
    // The key as the key field holds it now, at most its first 8 bytes.
    std::function<std::string()> readKey;
    // Called before each path with the number of paths done so far; false
    // ends the walk there (the user asked to stop). None: the walk goes on.
    std::function<bool(std::size_t done)> goOn;
};

// The walk over chosen paths, in their order: a path that no longer exists
// is passed over quietly; the key is read anew for each file; a failure of
// operation (a file error, out of memory) ends the walk at that file and
// leaves this function, for the front's guard to report.
void WalkChosenFiles(const std::vector<std::string>& paths, const FileOperation& operation,
                     const WalkSteps& steps);
