#pragma once

#include <cstdint>

// Which file a name led to, whatever name it goes by: on Linux the device
// and inode (st_dev, st_ino), on Windows the volume's serial number and the
// file's ID. Two names of one file give the same identity; a file put in
// another's place under the same name gives another.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileId&) const = default;
};
