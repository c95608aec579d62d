#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts that the desktop programs show of their own, with the string
// numbers under which the classic resource table knew them. The texts of the
// files and the operations are the core's (core/Messages.h).
namespace DesktopMessages {

inline constexpr std::string_view kFailedToLaunchHelp = "Failed to launch help."; // 61703
inline constexpr std::string_view kInternalError = "Internal application error."; // 61704
inline constexpr std::string_view kCommandFailed = "Command failed.";             // 61705

// What a screen reader says of the main dialog as a whole.
inline constexpr std::string_view kDialogDescription =
    "Locks the chosen files under an 8-character key (Encrypt) and unlocks them (Decrypt). "
    "Locking is not encryption: the key stands in plain view at the start of each locked file.";

// The progress window's line during a long batch: "3 of 40 files done".
inline std::string FilesDoneText(std::size_t done, std::size_t total)
{
    return std::to_string(done) + " of " + std::to_string(total) + " files done";
}

// The help window's caption until the page names itself (its <title>).
inline constexpr std::string_view kHelpTitle = "Tarnwell Help";

// The Windows installer's question while a program of the folder it
// installs into is running; "%1" is the program's full name.
inline constexpr std::string_view kProgramRunning =
    "Tarnwell is running (%1). Close it, then choose Retry; nothing has been changed yet.";

// Said on the standard error when the Linux program cannot start for want of
// a display, after what Qt said.
inline constexpr std::string_view kNoDisplay =
    "Quorvel: cannot start without a display: it needs a desktop session (X11 or Wayland; DISPLAY or "
    "WAYLAND_DISPLAY set). For the command line there is quorvel-cli.";

// Encrypt or Decrypt pressed while the videos of a folder handed are still
// being counted (desktop/FolderBatch.h).
inline constexpr std::string_view kStillCounting =
    "The videos in the folder are still being counted. Press the button again once the line under the key "
    "shows how many there are.";

// A file handed over (dropped or chosen) under a name that came as text
// which does not give its bytes back, and which could be more than one file
// of its folder: shown is the name as well as it can be shown.
inline std::string NameNotExactText(std::string_view shown)
{
    std::string text(shown);
    text += " was left alone: its name could not be read exactly as it is on disk.";
    return text;
}

// What the line for the handed files says after their batch, until the next
// command: "4 files locked.", "1 file unlocked.", "No file locked.".
inline std::string BatchDoneText(std::size_t files, bool locked)
{
    std::string text =
        files == 0 ? std::string("No file") : std::to_string(files) + (files == 1 ? " file" : " files");
    text += locked ? " locked." : " unlocked.";
    return text;
}
// The box at start after a batch was cut short; the files follow, one a line.
inline constexpr std::string_view kInterruptedBatches =
    "A batch was interrupted last time (the program or the computer stopped in its middle). "
    "Its files have been looked at and put right:";
// After a batch's failure, for a file after the failed one that the batch
// had begun on and could not put back as it was; "%1" is the file's full
// name. Shown in the failure's report, below its text.
inline constexpr std::string_view kNotPutBackAfterLock =
    "%1 could not be put back as it was: it holds its own content followed by a copy of its first 8 "
    "bytes, 8 bytes longer than before. Cutting off its last 8 bytes gives it back as it was.";
inline constexpr std::string_view kNotPutBackAfterUnlock =
    "%1 could not be put back as it was: it holds what it held before it was locked, followed by a copy of "
    "its first 8 bytes, 8 bytes longer than that. Cutting off its last 8 bytes leaves it unlocked.";

// After a failure to close a file that was done all the same: the files
// after it that the batch had in hand with it, done too. Shown in the
// failure's report, below its text.
inline constexpr std::string_view kOneDoneAfterFailure =
    "One of the files after it, which the program had in hand with it, was done all the same.";
inline constexpr std::string_view kDoneAfterFailure =
    "%1 of the files after it, which the program had in hand with it, were done all the same.";

} // namespace DesktopMessages
