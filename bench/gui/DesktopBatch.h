#pragma once

#include <string>

// The desktop batch against the command line: files files of 4 KiB locked
// and unlocked through the main dialog's Encrypt and Decrypt (the chooser's
// seam hands the files over; the progress window comes up as for a user),
// and through quorvel-cli at cli, at its defaults and with --jobs 1, on the
// same files in a folder under dir, rounds times each, alternating which goes
// first. Prints the times per file, the ratio to quorvel-cli at its defaults
// and how often the progress window was repainted. Needs the application
// object. Returns whether the desktop is within 1.2 times the command line
// at its defaults.
bool MeasureDesktopBatch(const std::string& cli, const std::string& dir, unsigned files, unsigned rounds);
