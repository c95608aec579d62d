#include "desktop/MainDialog.h"

#include "core/FileExists.h"
#include "core/FileLock.h"
#include "core/KeyBlock.h"
#include "core/Messages.h"
#include "desktop/DesktopMessages.h"
#include "desktop/HelpTopics.h"
#include "desktop/SetForScope.h"
#include "res/resource.h"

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

} // namespace

FileOperation EncryptOperation()
{
    return [](const std::string& path, const std::string& key) { EncryptFile(path, key); };
}

FileOperation DecryptOperation(std::function<void()> reportInvalidKey)
{
    return [report = std::move(reportInvalidKey)](const std::string& path, const std::string& key) {
        if (DecryptFile(path, key) == DecryptResult::invalidKey)
            report();
    };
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
    RunBatch(EncryptOperation());
}

void MainDialogModel::OnDecrypt()
{
    RunBatch(DecryptOperation([this] { ShowBoxDuringBatch(Messages::kInvalidKey); }));
}

void MainDialogModel::RunBatch(const FileOperation& operation)
{
    const std::vector<std::string> paths = m_port.chooseFiles();
    if (paths.empty())
        return;
    const std::string key = ReadKey();

    ProgressWindowPacer progress(m_port, paths.size(), m_progressTiming);
    const SetForScope<ProgressPacing> running(m_batchPacing, &progress.Pacing());
    for (std::size_t done = 0; done < paths.size(); ++done) {
        if (!progress.GoOn(done))
            return;
        const std::string& path = paths[done];
        // A file deleted or moved since it was chosen is passed over quietly.
        if (!FileExists(path))
            continue;
        operation(path, key);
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
