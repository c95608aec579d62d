#pragma once

#include <exception>
#include <functional>

// Where a command came from: the fallback prompt for a failure without a
// text of its own depends on it.
enum class CommandSource { Control, Menu };

// Reports a failure that has left a command: a CFileException with its
// cause's text and the stop icon; std::bad_alloc with "Out of memory.",
// the exclamation icon, system-modal; anything else with the fallback prompt
// ("Internal application error." for a control, "Command failed." for a menu
// or accelerator) and the stop icon.
void ProcessWndProcException(std::exception_ptr failure, CommandSource source);

// Runs a command handler and reports whatever failure leaves it; the command
// always counts as handled. Every handler that Qt calls goes through here, so
// that no exception ever crosses Qt's event loop.
void RunCommand(const std::function<void()>& handler, CommandSource source = CommandSource::Control);
