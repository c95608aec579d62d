#pragma once

// Gives each standard stream that is closed at the start (descriptors 0, 1
// and 2 on Linux; a standard handle that names nothing on Windows) the null
// device. Otherwise the first files the program opens would take their
// places, and what the program writes to standard output or error would be
// written into a file it is locking. Called first thing in every main.
void OpenClosedStandardStreams() noexcept;
