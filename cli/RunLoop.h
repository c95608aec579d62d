#pragma once

#include "cli/Arguments.h"

#include <string>
#include <string_view>
#include <vector>

// Locks or unlocks each file in order, every one of them even after another
// failed. Reports each refusal or failure on standard error as
// "quorvel-cli: PATH: MESSAGE", with the file named as given, and, when
// verbose, each file done on standard output. Returns the exit status: 0 when
// every file was done, else 1. A signal to end (Interruptions.h) ends the run
// after the file it came during, saying how many files were left as they
// were, and the program with it; a stop stops it there until it is continued.
//
// jobs files are worked on at once (0: as many as suit the filesystem,
// Jobs.h), each one whole, under its own locks, in its own order of steps,
// while what is said stays as one at a time would say it: in the order of
// the files, each file's messages once it and every file before it are
// done. Two names of one file are done one after the other, in their order.
// On a signal no further file is started; those under way are finished and
// reported, and the run ends or stops as it would after one file.
//
// Before a group of files is started, the run's journal (core/JournalKeeper.h)
// records them on the disk, so that what a kill or a power cut interrupts can
// be put right at the next start; when it cannot be written, the run goes on
// and says so once. A benchmark may switch it off (journal false).
int ProcessFiles(Command command, std::string_view key, const std::vector<std::string_view>& files,
                 bool verbose, unsigned jobs = 1, bool journal = true);
