#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the main dialog's rules (desktop/MainDialog.h) ask of a desktop
// program: its windows and the ways of its system. Texts and paths are the
// core's bytes (UTF-8, or the locale's encoding on Linux). The progress
// window is optional: a front that leaves its three calls unset shows none.
struct DesktopPort {
    // The open-file chooser, modal to the main dialog: the full paths in the
    // chooser's order; none when the user cancels.
    std::function<std::vector<std::string>()> chooseFiles;
    // The key field's whole text as bytes of the key's encoding; nothing when
    // it holds a character that encoding lacks.
    std::function<std::optional<std::string>()> readKeyField;
    // Enables or disables Encrypt (the key rule's effect). Unset: nothing.
    std::function<void(bool enabled)> enableEncrypt;
    // A box with the one button OK by the program's convention (caption,
    // owner, icon); returns when the user has closed it.
    std::function<void(std::string_view text)> showBox;
    // Opens the help page at an anchor (empty: at its start); false when
    // nothing could be opened.
    std::function<bool(std::string_view page, std::string_view anchor)> openHelp;
    // Brings the progress window up (the first time) or up to date: done of
    // total files, and lets it take the user's input.
    std::function<void(std::size_t done, std::size_t total)> showProgress;
    // Whether the user has asked the progress window to stop the batch.
    std::function<bool()> progressCancelled;
    // Closes the progress window; also called when a failure ends the batch,
    // so it must not throw.
    std::function<void()> closeProgress;
    // Asked between two chunks of a batch's files, when no file is held:
    // whether the program is to end, for a front that learns of it on
    // another thread (a signal), where the batch may not take events; true
    // counts as MainDialogModel::EndProgram. A front may also act there on a
    // request to stop, and return once continued. Unset: only EndProgram
    // ends the program.
    std::function<bool()> endRequested;
    // Ends the main dialog's run, and with it the program's; a front may end
    // every event loop over the dialog too. The dialog's rules call it
    // when the program is to end and no batch runs (EndProgram), so also
    // under the chooser or a box. Must not throw.
    std::function<void()> endDialog;
    // Runs the About box modally.
    std::function<void()> openAboutBox;
    // Shows the line under the key group that names the files handed to the
    // program (text), with the full list as its tooltip; an empty text hides
    // the line. Also called when a batch ends on a failure, so it must not
    // throw.
    std::function<void(std::string_view text, std::string_view fullList)> showHandedFiles;
    // Asks the event loop to call MainDialogModel::OnCountStep soon, once:
    // the count of a folder's videos goes on in steps, and the dialog takes
    // input between them. Unset: a folder handed is counted at once.
    std::function<void()> scheduleCountStep;
    // The characters that end a folder in the system's paths
    // (desktop/AppNames.h): the line names each file after the last one.
    std::string_view folderSeparators = "/";
};
