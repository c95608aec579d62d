#pragma once

#include "cli/Arguments.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Locks or unlocks each file in order, every one of them even after another
// failed. Reports each refusal or failure on standard error as
// "quorvel-cli: PATH: MESSAGE", with the file named as given, and, when
// verbose, each file done on standard output. Returns the exit status: 0 when
// every file was done, else 1. A signal to end (core/Interruptions.h) ends the run
// after the file it came during, saying how many files were left as they
// were, and the program with it; a stop stops it there until it is continued.
//
// The files go through the batch engine (core/Batch.h): each file is
// reported once it is on the disk, in the order of the files; jobs bounds
// the files held at once (0: as the filesystem suits; 1: one file after
// another). Two names of one file are done one after the other, in their
// order. On a signal no further file is started: the chunk in hand is
// finished and reported, and the run ends or stops as it would after one
// file. filesAfter counts the run's files still to come after these (a run
// that reports a problem between its files does them in parts): an end
// leaves them as they were too, and says so with the rest.
//
// Before a group of files is started, the run's journal (core/JournalKeeper.h)
// records them on the disk, so that what a kill or a power cut interrupts can
// be put right at the next start; when it cannot be written, the run goes on
// and says so once. A benchmark may switch it off (journal false).
int ProcessFiles(Command command, std::string_view key, const std::vector<std::string_view>& files,
                 bool verbose, unsigned jobs = 1, std::size_t filesAfter = 0, bool journal = true);
