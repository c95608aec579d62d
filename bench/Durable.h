#pragma once

#include <string>

// Lock + unlock of count files of 4 KiB against the durable floor: the safe
// steps one file after another with a sync after each (FloorEncryptDurable,
// FloorDecryptDurable), the least a program can do that reports a file done
// only once its state is on the disk and works on one file at a time.
// quorvel-cli at its default and at --jobs 1 on the same files; figures in
// microseconds per file and as ratios to that floor, the medians of rounds
// rounds. Returns whether quorvel-cli's default is at most 0.20x the floor
// on ext4 and 0.10x on other disks; on a filesystem in memory (tmpfs) there
// is no target.
bool Durable(const std::string& cli, const std::string& dir, unsigned count, unsigned rounds);
