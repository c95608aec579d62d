#pragma once

#include <string>

// Time from starting a process to the first paint of its dialog: the
// program as it starts (CFileLockApp::InitInstance), and a bare QDialog with
// the same widgets. Each start is a fresh process of this benchmark, run
// with the child options below.

// What a child process starts.
enum class StartKind { program, bare };

// The option that makes this benchmark a child, and its values.
inline constexpr const char* kChildOption = "--child-start";
inline constexpr const char* kChildProgram = "program";
inline constexpr const char* kChildBare = "bare";

// In a child: starts kind, closes the dialog right after its first paint,
// and writes the time of that paint (CLOCK_MONOTONIC, in nanoseconds) to
// standard output. Returns the exit status.
int RunStartChild(StartKind kind, int& argc, char** argv);

// In the parent: starts self (this executable) starts times for each kind,
// alternating which goes first, and prints the medians and their ratio.
// configHome is the configuration folder the children get. Returns whether
// the program is within 5% of the bare dialog.
bool MeasureStartUp(const std::string& self, unsigned starts, const std::string& configHome);
