#pragma once

#include <string>

// Batches with several files in flight: quorvel-cli at --jobs 1, 4, 16 and
// at its default, each held against the sequential safe floor (bench/Floor.c
// over the files one after another) and the parallel floor (the same C loop
// in as many threads as files in flight), on count files of 4 KiB in a
// folder under dir. Prints the figures; returns whether the default meets
// its targets: on a disk at most 0.4x the sequential floor and (the two
// starts of the program taken out) 1.10x the
// parallel floor at the same number in flight, on a filesystem in memory no
// slower than one file at a time.
bool InFlight(const std::string& cli, const std::string& dir, unsigned count, unsigned rounds);
