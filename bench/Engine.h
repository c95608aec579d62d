#pragma once

#include <string>

// The batch engine (core/Batch.h), in this process and through quorvel-cli
// at its default, against the durable floor one file after another
// (bench/Floor.c with a sync after each step): lock + unlock of 1,000 and
// 10,000 files of 4 KiB and of 100 large (sparse) files in a folder under
// dir. Prints the time per file, the ratio to the floor, the chunk sizes the
// engine chose and the most descriptors and memory it held. Returns whether
// the targets for 1,000 small files are met: at most 0.20x the floor on
// ext4, 0.10x on xfs and btrfs, and within 1.10x on tmpfs; cli may be empty.
struct EngineBenchCounts {
    unsigned small = 1000;
    unsigned many = 10000;
    unsigned large = 100;
    unsigned rounds = 3;
};
bool EngineBench(const std::string& cli, const std::string& dir, const EngineBenchCounts& counts);
