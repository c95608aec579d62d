#include "desktop/FolderBatch.h"

#include "core/Messages.h"
#include "desktop/DesktopMessages.h"
#include "desktop/MainDialog.h"
#include "desktop/ShownName.h"
#include "desktop/VideoTypes.h"

#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Entries of a folder looked at between two looks at the clock.
constexpr std::size_t kEntriesPerLook = 128;

std::string CountOf(std::size_t count, std::string_view one, std::string_view many)
{
    return GroupedCount(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

std::string GroupedCount(std::size_t count)
{
    // Built by appending: GCC 12 at -O3 takes an insert for an overlapping
    // copy (-Wrestrict) and fails a build with warnings as errors.
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string NotLockedWithKeyBoxText(std::size_t count, std::string_view first)
{
    std::string text(Messages::kInvalidKey);
    text += '\n';
    text += count == 1
        ? "1 video in the folder is not locked with this key:"
        : GroupedCount(count) + " videos in the folder are not locked with this key; the first:";
    text += '\n';
    text += first;
    return text;
}

std::string AlreadyLockedBoxText(std::size_t count, std::string_view first)
{
    std::string text = count == 1
        ? std::string("1 video in the folder was already locked with this key and was "
                      "left as it was:")
        : GroupedCount(count)
            + " videos in the folder were already locked with this key and were left as they were; the "
              "first:";
    text += '\n';
    text += first;
    return text;
}

bool HandedFolders::AnyFolder(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (FolderWalk::IsFolder(path))
            return true;
    return false;
}

HandedFolders::HandedFolders(const std::vector<std::string>& paths)
    : m_handed(paths)
    , m_walk(FolderWalk::Events{{}, [](std::string_view name) { return IsVideoName(name); }})
{
    for (const std::string& path : paths)
        m_walk.Hand(path);
}

bool HandedFolders::Step(std::chrono::milliseconds budget)
{
    if (m_counted)
        return true;
    const Clock::time_point until = Clock::now() + budget;
    while (!m_walk.Step(kEntriesPerLook))
        if (Clock::now() >= until)
            return false;
    m_counted = true;
    for (const FolderWalk::Entry& entry : m_walk.Entries()) {
        if (entry.failure)
            m_failures.emplace(entry.path, entry.failure);
        else if (entry.fromFolder)
            m_fromFolder.insert(entry.path);
    }
    return true;
}

std::string HandedFolders::Line(std::string_view separators) const
{
    const std::size_t folders = m_walk.FoldersHanded();
    const std::size_t files = m_handed.size() - folders;
    std::string line = CountOf(folders, "folder", "folders");
    if (files > 0)
        line += " and " + CountOf(files, "file", "files");
    line += ": ";
    std::size_t count = m_walk.FilesFound() + files;
    if (m_counted) {
        count = 0;
        for (const FolderWalk::Entry& entry : m_walk.Entries())
            if (!entry.failure)
                ++count;
    }
    const std::string tail = (m_counted ? " (" : " (counting: ") + CountOf(count, "video", "videos") + ")";
    constexpr std::string_view kMore = ", ...";
    line += NameOf(m_handed.front(), separators);
    for (std::size_t i = 1; i < m_handed.size(); ++i) {
        const std::string_view name = NameOf(m_handed[i], separators);
        const std::size_t after = i + 1 < m_handed.size() ? kMore.size() : 0;
        if (Characters(line) + 2 + Characters(name) + after + Characters(tail) > kHandedFilesLineLength) {
            line += kMore;
            break;
        }
        line += ", ";
        line += name;
    }
    return line + tail;
}

std::string HandedFolders::FullList() const
{
    return HandedFilesList(m_handed);
}

std::vector<std::string> HandedFolders::Paths() const
{
    std::vector<std::string> paths;
    paths.reserve(m_walk.Entries().size());
    for (const FolderWalk::Entry& entry : m_walk.Entries())
        paths.push_back(entry.path);
    return paths;
}

std::exception_ptr HandedFolders::FailureAt(const std::string& path) const
{
    const auto found = m_failures.find(path);
    return found == m_failures.end() ? nullptr : found->second;
}

// The main dialog's side (desktop/MainDialog.h).

bool MainDialogModel::HandFolders(const std::vector<std::string>& paths)
{
    if (!HandedFolders::AnyFolder(paths)) {
        m_handedFolders.reset();
        return false;
    }
    m_handedFiles.clear();
    m_doneLine.clear();
    m_handedFolders = std::make_unique<HandedFolders>(paths);
    if (m_port.scheduleCountStep) {
        m_handedFolders->Step(m_countStepTime);
        ShowHandedFiles();
        if (!m_handedFolders->Counted())
            m_port.scheduleCountStep();
    } else {
        while (!m_handedFolders->Step(m_countStepTime)) {
        }
        ShowHandedFiles();
    }
    return true;
}

void MainDialogModel::OnCountStep()
{
    if (!m_handedFolders || m_handedFolders->Counted())
        return;
    m_handedFolders->Step(m_countStepTime);
    ShowHandedFiles();
    if (!m_handedFolders->Counted() && m_port.scheduleCountStep)
        m_port.scheduleCountStep();
}

void MainDialogModel::RunFolderBatch(BatchOperation operation)
{
    // The count on the line is what the user confirms by the button: a batch
    // does not start before it is there.
    if (!m_handedFolders->Counted()) {
        m_port.showBox(DesktopMessages::kStillCounting);
        return;
    }
    const std::unique_ptr<HandedFolders> folders = std::move(m_handedFolders);
    m_handedFiles = folders->Paths();
    if (m_handedFiles.empty()) {
        // No video in them: nothing to do, and the chooser is not what was asked.
        ShowHandedFiles();
        return;
    }
    // Decrypt: a video found in a folder whose key does not match is counted
    // for one box at the end, not told one by one; Encrypt leaves one that
    // already starts with this key alone (BatchOperation::encryptUnlessLocked)
    // and says so at the end. Files handed themselves keep the rules of
    // chosen files.
    RunBatch(operation, folders.get());
}
