#pragma once

// The main dialog's rules, written once for both desktop programs: the key
// rule, the batch behind Encrypt and Decrypt, the About command and help.
// Each front's CFileLockDialog derives from MainDialogModel, fills its port
// (desktop/DesktopPort.h) and hands its handlers on to it.

#include "core/Batch.h"
#include "desktop/DesktopPort.h"
#include "desktop/ProgressPacing.h"

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a batch's files are worked on: the core's batch engine, RunFileBatch
// (core/Batch.h), unless a test puts another in its place.
using FileBatch = std::function<BatchEnd(std::span<const std::string_view> paths, const BatchOptions& options,
                                         BatchObserver& observer)>;

// The box Decrypt shows for a file whose key does not match: "Invalid key",
// then the file's full name on its own line (as ShownName shows it). In a batch, a report that does
// not say which file stayed locked cannot be acted on.
std::string InvalidKeyBoxText(std::string_view path);

// What the failure's report says of a file that the batch could not put back
// as it was after the failure (BatchOutcome::notPutBack): the file's full
// name, what it holds now and how to mend it. operation is the batch's.
std::string NotPutBackText(std::string_view path, BatchOperation operation);

// What the failure's report says when the failed file's failure came once it
// was done (its close failed) and count files after it, in hand with it,
// were done all the same.
std::string DoneAfterFailureText(std::size_t count);

// Whether a window-menu command number means "About": (id & 0xFFF0) ==
// IDM_ABOUT. The system keeps information of its own in the low four bits.
bool IsAboutCommand(unsigned id);

// F1: opens the help page at the topic of the dialog the user is in (the
// anchor of its template, desktop/HelpTopics.h; the page's start for any
// other), and says "Failed to launch help." when it cannot be opened.
void OnHelp(const DesktopPort& port, std::string_view page, int activeTemplateId);

// The line under the key group that names the files handed to the program:
// "1 file: clip.mp4", "3 files: clip.mp4, film.mkv, show.avi", each name as
// ShownName shows it (desktop/ShownName.h: a newline or a byte that is not
// UTF-8 escaped, so that the line stays one line). It names as
// many files as fit in kHandedFilesLineLength characters (the line's width
// in the template, 176 dialog units, in average characters of 4 units), the
// first always, and ends in ", ..." when some are left out; a front cuts
// what still does not fit its pixels. A file's name is what follows
// the last folder separator of its path (one at its end aside; on Windows a
// ":" only as a drive's, NameStart in desktop/AppNames.h, so that a stream
// keeps its file's name); a folder or a device is named like any file.
inline constexpr std::size_t kHandedFilesLineLength = 44;
std::string HandedFilesLine(const std::vector<std::string>& paths, std::string_view separators);
// The line's tooltip: every path in full (as ShownName shows it), one a line.
std::string HandedFilesList(const std::vector<std::string>& paths);

class HandedFolders;

class MainDialogModel
{
public:
    explicit MainDialogModel(DesktopPort port);
    ~MainDialogModel();

    // The key rule: Encrypt is enabled exactly while the key field holds 8
    // bytes of the key's encoding. A character that encoding lacks would lock
    // the file under another key: such a text is no key.
    bool EncryptEnabled() const;
    // The front's handler of every change of the key field's text: Encrypt
    // follows the key rule (the port's enableEncrypt).
    void OnChangeKey();
    // At opening: the key field takes the default key (putDefaultKey, the
    // front's, sets the field's text), and Encrypt follows the key rule for
    // it. A field set to the text it holds already (an empty key in an empty
    // field) tells of no change, so the rule is applied here as well.
    void OpenKeyField(const std::function<void()>& putDefaultKey);

    // The key as the batch hands it on: at most the field's first 8 bytes
    // (up to a zero byte); empty when the field holds no key, which matches
    // no file.
    std::string ReadKey() const;

    void OnEncrypt();
    void OnDecrypt();

    // Files handed to the program (on its command line, or dropped onto the
    // dialog) are the next batch: the next Encrypt or Decrypt acts on them in
    // place of the chooser, once, and the line names them until that batch
    // ends, by whatever way; then it says what the batch did ("4 files
    // locked.", DesktopMessages::BatchDoneText) until the next command. Files
    // handed again replace those not yet acted on; none leaves the chooser to
    // the buttons. A handed file that names nothing is reported when its
    // batch comes to it ("... was not found."), and the batch goes on.
    void HandFiles(std::vector<std::string> paths);
    const std::vector<std::string>& HandedFiles() const { return m_handedFiles; }
    // Whether folders were handed in place of files (desktop/FolderBatch.h).
    bool FoldersHanded() const { return m_handedFolders != nullptr; }
    // Shows the line for the handed files, or hides it when there are none:
    // for a front whose line is made after the files were handed.
    void ShowHandedFiles();
    // Folders handed (desktop/FolderBatch.h) are counted in steps: the front
    // calls this when the port's scheduleCountStep asks for it.
    void OnCountStep();

    // Takes the handed files, else lets the user choose files (Cancel ends
    // the command), and runs the batch (m_fileBatch) on the chosen paths in
    // their order, with the key read once: every window the batch brings up
    // is modal, so the field cannot change meanwhile. The batch holds a few
    // files at a time and calls back only between them, when it holds none:
    // "Invalid key" comes up there for each file left locked, in the files'
    // order. A chosen path that names nothing any more is passed over
    // quietly; a handed one is said ("... was not found."). The
    // first failure (a file error, also of the existence check, or running
    // out of memory) ends the batch at that file: the files before it are
    // done and on the disk, those after it as they were (a file the batch
    // could not put back is named in the failure's report, NotPutBackText;
    // files done after a failure to close, DoneAfterFailureText).
    // The failure then leaves this function, for the front's guard to report.
    // A long batch shows its progress through the port, counting the files
    // the batch has reported; its Cancel stops the batch before the next few
    // files are taken up, and so does the program's end (EndProgram,
    // DesktopPort::endRequested).
    //
    // The batch keeps a journal of its files (core/JournalKeeper.h, through
    // the engine's hook), so that a batch cut short is put right at the next
    // start; a journal that cannot be written is said once in a box, between
    // two chunks or after the batch, and the batch goes on.
    void RunBatch(BatchOperation operation);

    // At start: puts right what an interrupted batch left, and says so in
    // one box listing the files, when there were any.
    void MendAtStart();

    // The program is to end (a signal; the session's end), told by the front
    // between its events, so when no file is held: a running batch opens no
    // further file and shows no further box, and the dialog ends
    // (DesktopPort::endDialog) once the batch is over, also on a failure's
    // way out; otherwise it ends now, and files chosen meanwhile are left
    // alone.
    void EndProgram();

    // The Help button and the window menu's About entry open the About box.
    void OnHelpButton();
    // Returns whether it handled the command; any other is the window's default.
    bool OnSysCommand(unsigned id);

    DesktopPort m_port;
    // When the progress window comes up and is brought up to date; a test
    // may make it come at once.
    ProgressTiming m_progressTiming;
    // Works on a batch's files; a test may put a wrapper or a fake in place.
    FileBatch m_fileBatch = RunFileBatch;
    // How long one step of a folder's count may hold up the event loop
    // (desktop/FolderBatch.h); a test may make the steps as small as they go.
    std::chrono::milliseconds m_countStepTime{15};

private:
    // A box during a batch: the time it waits for the user is no work of the
    // batch's, and does not hurry the progress window.
    void ShowBoxDuringBatch(std::string_view text);

    // Folders handed: desktop/FolderBatch.cpp. HandFolders takes the paths
    // when one of them is a folder; RunFolderBatch is the batch over them,
    // RunBatch's with the folders' rules for the videos found in them.
    bool HandFolders(const std::vector<std::string>& paths);
    void RunFolderBatch(BatchOperation operation);
    void RunBatch(BatchOperation operation, const HandedFolders* folders);

    ProgressPacing* m_batchPacing = nullptr;        // the running batch's, while one runs
    bool m_journalProblemSaid = false;              // once in the program's run
    bool m_ending = false;                          // the program is to end (EndProgram)
    std::vector<std::string> m_handedFiles;         // the next batch's, if handed
    std::unique_ptr<HandedFolders> m_handedFolders; // or the folders handed
    std::string m_doneLine; // what the last batch of handed files did, until the next command
};
