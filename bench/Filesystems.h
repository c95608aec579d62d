#pragma once

#include <optional>

// "--filesystems ext4,xfs,btrfs,tmpfs": the benchmark run once on each, on
// a filesystem of its own that it makes (a sparse loop image under --dir,
// or a tmpfs; fsimage/), as root. Each run is this same program again, with
// the other options as given and --dir on that filesystem; a filesystem the
// machine cannot give (not root, no loop devices, no mkfs) is passed over,
// saying why.
//
// Returns nothing when argv has no --filesystems (the benchmark runs where
// --dir says), else the exit status: 0 when every run exited 0 and at least
// one could run.
std::optional<int> RunOnFilesystems(int argc, char** argv);
