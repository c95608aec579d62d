#pragma once

#include <exception>
#include <string>

// The message-box styles the desktop programs use, by the values the
// Windows message box gives them: the one button OK; the icon in bits 4 to 7;
// system-modal above them.
namespace BoxStyle {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kIconStop = 0x10;
inline constexpr unsigned kIconExclamation = 0x30;
inline constexpr unsigned kIconMask = 0xF0;
inline constexpr unsigned kSystemModal = 0x1000;
} // namespace BoxStyle

// The icon rule of every box: a style without an icon gets the exclamation
// icon (the rule gives it to every button set with OK, Yes or No, and OK is
// the only set the programs show); a style with an icon is left unchanged.
unsigned ApplyIconRule(unsigned style);

// Where a command came from: the fallback prompt for a failure without a
// text of its own depends on it.
enum class CommandSource { control, menu };

// The box that reports a failure that has left a command.
struct FailureReport {
    std::string text; // as the core gives its texts
    unsigned style;
};

// A batch's failure together with what the batch could not undo after it
// (desktop/MainDialog.h): reported as failure is, with notes below its text.
struct BatchFailure {
    std::exception_ptr failure;
    std::string notes; // a paragraph a file, separated by an empty line
};

// A CFileException: its cause's text, with the stop icon; std::bad_alloc:
// "Out of memory.", exclamation icon, system-modal; anything else: the
// fallback prompt ("Internal application error." for a control, "Command
// failed." for a menu or accelerator) with the stop icon. A BatchFailure:
// the report of its failure, its notes after an empty line.
FailureReport ReportFor(std::exception_ptr failure, CommandSource source);
