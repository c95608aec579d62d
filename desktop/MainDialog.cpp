#include "desktop/MainDialog.h"

#include "core/FileException.h"
#include "core/JournalKeeper.h"
#include "core/KeyBlock.h"
#include "core/Messages.h"
#include "desktop/AppNames.h"
#include "desktop/AtScopeExit.h"
#include "desktop/DesktopMessages.h"
#include "desktop/FailureReport.h"
#include "desktop/FolderBatch.h"
#include "desktop/HelpTopics.h"
#include "desktop/InterruptedBatches.h"
#include "desktop/ShownName.h"
#include "res/resource.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Clock = ProgressPacing::Clock;

// A batch's progress window, brought up and up to date as its pacing says,
// and closed when the batch ends, also when a failure leaves it.
class ProgressWindowPacer
{
public:
    ProgressWindowPacer(const DesktopPort& port, std::size_t total, ProgressTiming timing)
        : m_port(port)
        , m_total(total)
        , m_shows(static_cast<bool>(port.showProgress))
        , m_pacing(m_shows ? Clock::now() : Clock::time_point(), timing)
    {
    }
    ~ProgressWindowPacer()
    {
        if (m_pacing.Shown() && m_port.closeProgress)
            m_port.closeProgress();
    }
    ProgressWindowPacer(const ProgressWindowPacer&) = delete;
    ProgressWindowPacer& operator=(const ProgressWindowPacer&) = delete;

    // Between two chunks of files, with the number the batch has reported
    // so far: false once the user has asked to stop.
    bool GoOn(std::size_t done)
    {
        if (!m_shows)
            return true;
        if (m_pacing.Due(Clock::now()))
            m_port.showProgress(done, m_total);
        return !(m_pacing.Shown() && m_port.progressCancelled && m_port.progressCancelled());
    }

    ProgressPacing& Pacing() { return m_pacing; }

private:
    const DesktopPort& m_port;
    std::size_t m_total;
    bool m_shows;
    ProgressPacing m_pacing;
};

// The dialog's side of a batch. The batch calls it only between two chunks
// of files, when it holds none, so a box may wait on the user.
class DialogBatchObserver final : public BatchObserver
{
public:
    DialogBatchObserver(ProgressWindowPacer& progress, const DesktopPort& port,
                        const std::vector<std::string>& paths, BatchOperation operation,
                        std::function<void(std::string_view text)> showBox)
        : m_progress(progress)
        , m_port(port)
        , m_paths(paths)
        , m_operation(operation)
        , m_showBox(std::move(showBox))
    {
    }

    void Report(std::size_t index, const BatchResult& result) override
    {
        const std::string& path = m_paths[m_offset + index];
        switch (result.outcome) {
        case BatchOutcome::done:
            ++m_reported;
            if (m_doneCount)
                ++*m_doneCount;
            // A file closed after the failed one's failure to close: done
            // and on the disk all the same.
            if (m_failure)
                ++m_doneAfterFailure;
            break;
        case BatchOutcome::alreadyLocked:
            ++m_reported;
            LeftAlone(path);
            break;
        case BatchOutcome::vanished:
            ++m_reported;
            // Chosen, it was deleted or moved since: passed over quietly.
            if (m_sayVanished && !m_failure)
                m_showBox(Messages::FormatFileError(CFileException::fileNotFound, ShownName(path)));
            break;
        case BatchOutcome::invalidKey:
            ++m_reported;
            // After the failure the batch has ended: a file left alone there
            // is as it was, like those it never reached, and its box would
            // come before the failure's.
            if (m_failure)
                break;
            // A video found in a folder: counted for the one box at the end.
            if (m_folders && m_folders->FromFolder(path))
                LeftAlone(path);
            else
                m_showBox(InvalidKeyBoxText(path));
            break;
        case BatchOutcome::failed:
            if (!m_failure)
                m_failure = result.failure
                    ? result.failure
                    : std::make_exception_ptr(CFileException(CFileException::genericException, -1, path));
            break;
        case BatchOutcome::notPutBack:
            if (!m_notes.empty())
                m_notes += "\n\n";
            m_notes += NotPutBackText(path, m_operation);
            break;
        }
    }

    // A folder that could not be read, in its place among the batch's paths:
    // the batch's failure, as a file's would be.
    void Fail(std::exception_ptr failure)
    {
        if (!m_failure)
            m_failure = std::move(failure);
    }
    bool Failed() const { return static_cast<bool>(m_failure); }

    // The closing box of a folder batch: how many videos found in folders
    // were left alone, and the first of them; none when none was.
    std::optional<std::string> LeftAloneText() const
    {
        if (m_leftAlone == 0)
            return std::nullopt;
        return m_operation == BatchOperation::decrypt ? NotLockedWithKeyBoxText(m_leftAlone, m_firstLeftAlone)
                                                      : AlreadyLockedBoxText(m_leftAlone, m_firstLeftAlone);
    }

    // What the failure's report says below its own text.
    std::string Notes() const
    {
        std::string notes = m_notes;
        if (m_doneAfterFailure > 0) {
            if (!notes.empty())
                notes += "\n\n";
            notes += DoneAfterFailureText(m_doneAfterFailure);
        }
        return notes;
    }

    bool StopRequested() override
    {
        if (m_betweenChunks)
            m_betweenChunks();
        if (!m_progress.GoOn(m_reported))
            return true;
        // The program's end, told by the front (EndProgram) or asked of it.
        if (!*m_ending && m_port.endRequested && m_port.endRequested())
            *m_ending = true;
        return *m_ending;
    }

    // The batch's failure, for the front's guard to report once the batch is
    // over, as it would any failure of a command.
    void RaiseFailure() const
    {
        std::string notes = Notes();
        if (!m_failure) {
            if (!notes.empty())
                m_showBox(notes);
            return;
        }
        if (notes.empty())
            std::rethrow_exception(m_failure);
        throw BatchFailure{m_failure, std::move(notes)};
    }

    // Called between two chunks, before the batch asks whether to stop.
    std::function<void()> m_betweenChunks;
    // Whether the program is to end (MainDialogModel::EndProgram).
    bool* m_ending = nullptr;
    // Whether a file that names nothing at its turn is said ("... was not
    // found."): one handed to the program, not one chosen.
    bool m_sayVanished = false;
    // Counts the files done, for the line that says what the batch did.
    std::size_t* m_doneCount = nullptr;
    // The folders handed, when the batch is theirs (desktop/FolderBatch.h).
    const HandedFolders* m_folders = nullptr;
    // Where the engine's run being reported starts among the batch's paths:
    // a folder batch runs the engine once for each stretch of one operation.
    std::size_t m_offset = 0;

private:
    void LeftAlone(const std::string& path)
    {
        if (m_leftAlone++ == 0)
            m_firstLeftAlone = ShownName(path);
    }

    ProgressWindowPacer& m_progress;
    const DesktopPort& m_port;
    const std::vector<std::string>& m_paths;
    BatchOperation m_operation;
    std::function<void(std::string_view text)> m_showBox;
    std::size_t m_reported = 0; // done, or left alone as they were
    std::size_t m_doneAfterFailure = 0;
    std::size_t m_leftAlone = 0; // videos found in folders, left as they were
    std::string m_firstLeftAlone;
    std::exception_ptr m_failure;
    std::string m_notes;
};

} // namespace

std::string HandedFilesLine(const std::vector<std::string>& paths, std::string_view separators)
{
    if (paths.empty())
        return {};
    constexpr std::string_view kMore = ", ...";
    std::string line = std::to_string(paths.size()) + (paths.size() == 1 ? " file: " : " files: ");
    line += ShownName(NameOf(paths.front(), separators));
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const std::string name = ShownName(NameOf(paths[i], separators));
        // Room for this name, and for the ending should another not fit.
        const std::size_t after = i + 1 < paths.size() ? kMore.size() : 0;
        if (Characters(line) + 2 + Characters(name) + after > kHandedFilesLineLength) {
            line += kMore;
            break;
        }
        line += ", ";
        line += name;
    }
    return line;
}

std::string HandedFilesList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        if (!list.empty())
            list += '\n';
        list += ShownName(path);
    }
    return list;
}

std::string InvalidKeyBoxText(std::string_view path)
{
    std::string text(Messages::kInvalidKey);
    text += '\n';
    text += ShownName(path);
    return text;
}

std::string DoneAfterFailureText(std::size_t count)
{
    if (count == 1)
        return std::string(DesktopMessages::kOneDoneAfterFailure);
    std::string text(DesktopMessages::kDoneAfterFailure);
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

std::string NotPutBackText(std::string_view path, BatchOperation operation)
{
    const std::string_view pattern = operation == BatchOperation::decrypt
        ? DesktopMessages::kNotPutBackAfterUnlock
        : DesktopMessages::kNotPutBackAfterLock;
    std::string text(pattern);
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

bool IsAboutCommand(unsigned id)
{
    return (id & 0xFFF0) == IDM_ABOUT;
}

void OnHelp(const DesktopPort& port, std::string_view page, int activeTemplateId)
{
    const std::string_view anchor = HelpTopicAnchor(activeTemplateId);
    if (!port.openHelp || !port.openHelp(page, anchor))
        port.showBox(DesktopMessages::kFailedToLaunchHelp);
}

MainDialogModel::MainDialogModel(DesktopPort port)
    : m_port(std::move(port))
{
}

MainDialogModel::~MainDialogModel() = default;

bool MainDialogModel::EncryptEnabled() const
{
    const std::optional<std::string> bytes = m_port.readKeyField();
    return bytes && bytes->size() == kKeyLength;
}

void MainDialogModel::OnChangeKey()
{
    if (m_port.enableEncrypt)
        m_port.enableEncrypt(EncryptEnabled());
}

void MainDialogModel::OpenKeyField(const std::function<void()>& putDefaultKey)
{
    putDefaultKey();
    OnChangeKey();
}

std::string MainDialogModel::ReadKey() const
{
    const std::optional<std::string> bytes = m_port.readKeyField();
    return bytes ? std::string(KeyBytes(*bytes)) : std::string();
}

void MainDialogModel::OnEncrypt()
{
    if (m_handedFolders)
        return RunFolderBatch(BatchOperation::encrypt);
    RunBatch(BatchOperation::encrypt);
}

void MainDialogModel::OnDecrypt()
{
    if (m_handedFolders)
        return RunFolderBatch(BatchOperation::decrypt);
    RunBatch(BatchOperation::decrypt);
}

void MainDialogModel::EndProgram()
{
    m_ending = true;
    if (!m_batchPacing && m_port.endDialog)
        m_port.endDialog();
}

void MainDialogModel::MendAtStart()
{
    if (const std::optional<std::string> text = MendInterruptedBatchesAtStart())
        m_port.showBox(*text);
}

void MainDialogModel::HandFiles(std::vector<std::string> paths)
{
    if (HandFolders(paths))
        return;
    m_handedFiles = std::move(paths);
    m_doneLine.clear();
    ShowHandedFiles();
}

void MainDialogModel::ShowHandedFiles()
{
    if (!m_port.showHandedFiles)
        return;
    if (m_handedFolders) {
        m_port.showHandedFiles(m_handedFolders->Line(m_port.folderSeparators), m_handedFolders->FullList());
        return;
    }
    if (m_handedFiles.empty() && !m_doneLine.empty())
        m_port.showHandedFiles(m_doneLine, {});
    else
        m_port.showHandedFiles(HandedFilesLine(m_handedFiles, m_port.folderSeparators),
                               HandedFilesList(m_handedFiles));
}

void MainDialogModel::RunBatch(BatchOperation operation)
{
    RunBatch(operation, nullptr);
}

void MainDialogModel::RunBatch(BatchOperation operation, const HandedFolders* folders)
{
    // What the last batch of handed files did is said until the next command.
    if (!m_doneLine.empty()) {
        m_doneLine.clear();
        ShowHandedFiles();
    }
    std::vector<std::string> paths;
    const bool handed = !m_handedFiles.empty();
    std::size_t done = 0; // before lineGoes, which reads it at its end
    // The line says what a batch of handed files did, also when a failure
    // ends it: the files before it are done.
    const AtScopeExit lineGoes([this, handed, operation, &done] {
        if (!handed)
            return;
        m_doneLine = DesktopMessages::BatchDoneText(done, operation != BatchOperation::decrypt);
        ShowHandedFiles();
    });
    if (handed)
        paths.swap(m_handedFiles);
    else
        paths = m_port.chooseFiles();
    // The program's end may have come while the user chose.
    if (paths.empty() || m_ending)
        return;
    const std::string key = ReadKey();
    const std::vector<std::string_view> views(paths.begin(), paths.end());

    ProgressWindowPacer progress(m_port, paths.size(), m_progressTiming);
    // While it is set, the batch runs: the program's end waits for it, also
    // on a failure's way out. A batch started from a box of another leaves
    // that to the outer one.
    ProgressPacing* const outer = std::exchange(m_batchPacing, &progress.Pacing());
    const AtScopeExit running([this, outer] {
        m_batchPacing = outer;
        if (!outer && m_ending && m_port.endDialog)
            m_port.endDialog();
    });

    DialogBatchObserver observer(progress, m_port, paths, operation,
                                 [this](std::string_view text) { ShowBoxDuringBatch(text); });
    // A handed file that names nothing is said, as the command line's
    // program says it, and the batch goes on; a chosen one that is gone
    // was deleted or moved since, and is passed over quietly.
    observer.m_sayVanished = handed;
    observer.m_doneCount = &done;
    observer.m_ending = &m_ending;
    observer.m_folders = folders;

    // The operation on one path: a video found in a folder is not locked a
    // second time; a file handed itself is locked again like a chosen one.
    const auto operationAt = [&](std::size_t index) {
        if (folders && operation == BatchOperation::encrypt && folders->FromFolder(paths[index]))
            return BatchOperation::encryptUnlessLocked;
        return operation;
    };

    // The engine runs once for each stretch of paths of one operation (all
    // of them, but for a folder batch), each under a journal of its own.
    std::size_t first = 0;
    while (first < paths.size()) {
        if (folders) {
            if (std::exception_ptr failure = folders->FailureAt(paths[first])) {
                observer.Fail(std::move(failure));
                break;
            }
        }
        const BatchOperation stretchOperation = operationAt(first);
        std::size_t end = first + 1;
        if (folders)
            while (end < paths.size() && !folders->FailureAt(paths[end])
                   && operationAt(end) == stretchOperation)
                ++end;
        else
            end = paths.size();
        const std::span<const std::string_view> stretch(views.data() + first, end - first);

        // The journal's problem is said by the dialog, between two chunks or
        // after the batch, when no file is held.
        JournalKeeper keeper;
        keeper.Expect(operation == BatchOperation::decrypt ? JournalOperation::unlock
                                                           : JournalOperation::lock,
                      stretch);
        const auto sayJournalProblem = [this, &keeper] {
            const std::optional<std::string> problem = keeper.ProblemToSay();
            if (!problem || problem->empty() || std::exchange(m_journalProblemSaid, true))
                return;
            std::string text = *problem;
            if (text[0] >= 'a' && text[0] <= 'z')
                text[0] = static_cast<char>(text[0] - 'a' + 'A');
            ShowBoxDuringBatch(text + ".");
        };
        observer.m_betweenChunks = sayJournalProblem;
        observer.m_offset = first;

        BatchOptions options;
        options.operation = stretchOperation;
        options.key = key;
        options.stopAtFirstFailure = true;
        options.passOverVanished = true;
        options.journal = &keeper;
        const BatchEnd batchEnd = m_fileBatch(stretch, options, observer);
        // Every file is whole now.
        keeper.End();
        sayJournalProblem();
        observer.m_betweenChunks = nullptr;
        if (batchEnd.stoppedOnRequest || batchEnd.stoppedOnFailure || observer.Failed()
            || batchEnd.reached < stretch.size())
            break;
        first = end;
    }
    // Said before the failure's own box, which the front's guard shows.
    if (const std::optional<std::string> text = observer.LeftAloneText())
        m_port.showBox(*text);
    observer.RaiseFailure();
}

void MainDialogModel::ShowBoxDuringBatch(std::string_view text)
{
    // No one is left to answer it.
    if (m_ending)
        return;
    if (m_batchPacing)
        m_batchPacing->Pause(Clock::now());
    m_port.showBox(text);
    if (m_batchPacing)
        m_batchPacing->Resume(Clock::now());
}

void MainDialogModel::OnHelpButton()
{
    m_port.openAboutBox();
}

bool MainDialogModel::OnSysCommand(unsigned id)
{
    if (!IsAboutCommand(id))
        return false;
    m_port.openAboutBox();
    return true;
}
