#include "desktop/MainDialog.h"

#include "core/FileException.h"
#include "core/FileExists.h"
#include "core/FileLock.h"
#include "core/JournalFile.h"
#include "core/JournalKeeper.h"
#include "core/KeyBlock.h"
#include "core/Messages.h"
#include "desktop/AppNames.h"
#include "desktop/DesktopMessages.h"
#include "desktop/FolderBatch.h"
#include "desktop/HelpTopics.h"
#include "desktop/InterruptedBatches.h"
#include "desktop/SetForScope.h"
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

    // Between two files, with the number done so far: false once the user
    // has asked to stop.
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

// Runs a call when it leaves its scope, also on a failure's way out.
class AtScopeExit
{
public:
    explicit AtScopeExit(std::function<void()> call)
        : m_call(std::move(call))
    {
    }
    ~AtScopeExit() { m_call(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    std::function<void()> m_call;
};

// The characters of a text: bytes that do not continue a UTF-8 sequence.
std::size_t Characters(std::string_view text)
{
    std::size_t count = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string_view NameOf(std::string_view path, std::string_view separators)
{
    std::string_view trimmed = path;
    // A folder's separator at its end ("C:" keeps its ":").
    if (trimmed.size() > 1 && trimmed.back() != ':'
        && separators.find(trimmed.back()) != std::string_view::npos)
        trimmed.remove_suffix(1);
    const std::string_view name = trimmed.substr(NameStart(trimmed, separators));
    return name.empty() ? path : name;
}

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

FileOperation EncryptOperation()
{
    return [](const std::string& path, const std::string& key) { EncryptFile(path, key); };
}

FileOperation DecryptOperation(std::function<void(const std::string& path)> reportInvalidKey)
{
    return [report = std::move(reportInvalidKey)](const std::string& path, const std::string& key) {
        if (DecryptFile(path, key) == DecryptResult::invalidKey)
            report(path);
    };
}

std::string InvalidKeyBoxText(std::string_view path)
{
    std::string text(Messages::kInvalidKey);
    text += '\n';
    text += ShownName(path);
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

std::string MainDialogModel::ReadKey() const
{
    const std::optional<std::string> bytes = m_port.readKeyField();
    return bytes ? std::string(KeyBytes(*bytes)) : std::string();
}

void MainDialogModel::OnEncrypt()
{
    if (m_handedFolders)
        return RunFolderBatch(true);
    RunBatch(EncryptOperation(), BatchVerb::lock);
}

void MainDialogModel::OnDecrypt()
{
    if (m_handedFolders)
        return RunFolderBatch(false);
    RunBatch(DecryptOperation([this](const std::string& path) {
                 ++m_leftLocked;
                 ShowBoxDuringBatch(InvalidKeyBoxText(path));
             }),
             BatchVerb::unlock);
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

namespace {

// The most files the journal lists at a time (one barrier on its disk each).
constexpr std::size_t kJournalGroup = 256;

// The records of the files from first on, as many as a group holds, up to a
// second name of a file already in it; the end of the group.
std::size_t DescribeGroup(const std::vector<std::string>& paths, std::size_t first,
                          JournalOperation operation, std::vector<JournalRecord>& records)
{
    records.clear();
    std::size_t end = first;
    for (; end < paths.size() && end - first < kJournalGroup; ++end) {
        std::optional<JournalRecord> record = DescribeForJournal(operation, paths[end]);
        if (!record)
            continue;
        for (const JournalRecord& earlier : records)
            if (earlier.identity == record->identity)
                return end;
        records.push_back(std::move(*record));
    }
    return end;
}

} // namespace

void MainDialogModel::RunBatch(const FileOperation& operation, BatchVerb verb)
{
    // A batch that changes files keeps a journal of them.
    std::optional<JournalOperation> journal;
    if (verb != BatchVerb::none)
        journal = verb == BatchVerb::lock ? JournalOperation::lock : JournalOperation::unlock;
    // What the last batch of handed files did is said until the next command.
    if (!m_doneLine.empty()) {
        m_doneLine.clear();
        ShowHandedFiles();
    }
    std::vector<std::string> paths;
    const bool handed = !m_handedFiles.empty();
    std::size_t acted = 0; // before lineGoes, which reads it at its end
    std::optional<AtScopeExit> lineGoes;
    m_leftLocked = 0;
    if (handed) {
        paths.swap(m_handedFiles);
        // Also when a failure ends the batch: the files before it are done.
        lineGoes.emplace([this, verb, &acted] {
            if (verb != BatchVerb::none)
                m_doneLine = DesktopMessages::BatchDoneText(acted - std::min(acted, m_leftLocked),
                                                            verb == BatchVerb::lock);
            ShowHandedFiles();
        });
    } else {
        paths = m_port.chooseFiles();
    }
    if (paths.empty())
        return;
    const std::string key = ReadKey();

    ProgressWindowPacer progress(m_port, paths.size(), m_progressTiming);
    const SetForScope<ProgressPacing> running(m_batchPacing, &progress.Pacing());
    JournalKeeper keeper(journal.has_value());
    std::vector<JournalRecord> records;
    std::size_t recorded = 0;
    for (std::size_t done = 0; done < paths.size(); ++done) {
        if (!progress.GoOn(done) || (m_port.endRequested && m_port.endRequested()))
            return;
        if (done == recorded && keeper.Keeping()) {
            recorded = DescribeGroup(paths, done, *journal, records);
            if (!keeper.Record(records)) {
                const std::optional<std::string> problem = keeper.ProblemToSay();
                if (problem && !std::exchange(m_journalProblemSaid, true)) {
                    std::string text = *problem;
                    text[0] = static_cast<char>(text[0] - 'a' + 'A');
                    ShowBoxDuringBatch(text + ".");
                }
            }
        }
        const std::string& path = paths[done];
        // A file deleted or moved since it was chosen is passed over quietly;
        // one handed over that names nothing is said, as the command line's
        // program says it, and the batch goes on.
        if (!FileExists(path)) {
            if (handed)
                ShowBoxDuringBatch(Messages::FormatFileError(CFileException::fileNotFound, ShownName(path)));
            continue;
        }
        operation(path, key);
        ++acted;
    }
}

void MainDialogModel::ShowBoxDuringBatch(std::string_view text)
{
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
