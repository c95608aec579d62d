#pragma once

#include "desktop/FailureReport.h"

#include <exception>
#include <functional>

// Reports a failure that has left a command in the box that ReportFor
// (desktop/FailureReport.h) gives it: a CFileException with its cause's text
// and the stop icon; std::bad_alloc with "Out of memory.", the exclamation
// icon, system-modal; anything else with the fallback prompt ("Internal
// application error." for a control, "Command failed." for a menu or
// accelerator) and the stop icon.
void ProcessWndProcException(std::exception_ptr failure, CommandSource source);

// Runs a command handler and reports whatever failure leaves it; the command
// always counts as handled. Every handler that Qt calls goes through here, so
// that no exception ever crosses Qt's event loop.
void RunCommand(const std::function<void()>& handler, CommandSource source = CommandSource::control);
