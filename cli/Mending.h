#pragma once

#include "cli/Arguments.h"

// What an interrupted batch left (core/Mend.h), put right at the start of
// every run: each file mended, or left alone, is named on standard error
// ("quorvel-cli: FILE: an interrupted lock was undone"). Returns whether
// every file is whole now.
bool MendAtStart();

// quorvel-cli mend [--dry-run] [FILE...]: the interrupted batches' files as
// at the start (with --dry-run only said, "... would be undone"), then each
// FILE no journal told of, judged by its two ends alone. A FILE with nothing
// to mend is said so on standard output. Returns the exit status: 0 when
// every file is whole (or, with --dry-run, would be), else 1.
int RunMend(const MendRequest& request);
