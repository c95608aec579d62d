#include "core/FolderWalk.h"

#include "core/FileException.h"
#include "core/FolderListing.h"

#include <algorithm>
#include <limits>
#include <utility>

// One folder being walked: it stays open, so that its subfolders are opened
// from it and not by a path that could lead elsewhere by now.
struct FolderWalk::Level {
    std::unique_ptr<OpenFolder> folder;
    std::string path;
    std::vector<FolderItem> items; // sorted
    std::size_t next = 0;
};

namespace {

bool Known(const NodeIdentity& id)
{
    return id.device != 0 || id.node != 0;
}

} // namespace

FolderWalk::FolderWalk(Events events)
    : m_events(std::move(events))
{
}

FolderWalk::~FolderWalk() = default;

bool FolderWalk::IsFolder(const std::string& path)
{
    return LookAtNamed(path).folder;
}

void FolderWalk::Hand(std::string path)
{
    const bool folder = IsFolder(path);
    if (folder)
        ++m_foldersHanded;
    m_handed.push_back({std::move(path), folder});
}

void FolderWalk::Fail(const std::string& path)
{
    Entry entry;
    entry.path = path;
    entry.failure = std::current_exception();
    m_entries.push_back(std::move(entry));
    m_entryIds.emplace_back();
}

void FolderWalk::StartFolder(const std::string& path)
{
    auto level = std::make_unique<Level>();
    try {
        level->folder = OpenFolder::OpenNamed(path);
        // A folder handed again, or one already walked inside another folder
        // handed before: its files are all there already.
        if (!m_walkedFolders.insert(level->folder->Identity()).second)
            return;
        level->items = level->folder->List(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        Fail(path);
        return;
    }
    std::sort(level->items.begin(), level->items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    level->path = path;
    m_levels.push_back(std::move(level));
}

bool FolderWalk::Step(std::size_t budget)
{
    if (m_finished)
        return true;
    std::size_t work = 0;
    while (work < budget) {
        if (m_levels.empty()) {
            if (m_nextHanded == m_handed.size()) {
                Finish();
                return true;
            }
            Handed& handed = m_handed[m_nextHanded++];
            if (handed.folder) {
                StartFolder(handed.path);
            } else {
                Entry entry;
                entry.path = std::move(handed.path);
                m_entries.push_back(std::move(entry));
                m_entryIds.emplace_back();
            }
            ++work;
            continue;
        }
        Level& level = *m_levels.back();
        if (level.next == level.items.size()) {
            m_levels.pop_back();
            continue;
        }
        const FolderItem& item = level.items[level.next++];
        ++work;
        std::string path = JoinPath(level.path, item.name);
        const auto skip = [&](Skip why) {
            if (m_events.skipped)
                m_events.skipped(path, why);
        };
        switch (item.kind) {
        case ItemKind::file:
            if (m_events.wanted && !m_events.wanted(item.name))
                break;
            // A hard link of a file found before.
            if (Known(item.id) && !m_foundFiles.insert(item.id).second)
                break;
            ++m_filesFound;
            m_entries.push_back({std::move(path), true, nullptr});
            m_entryIds.push_back(item.id);
            break;
        case ItemKind::symbolicLink:
            skip(Skip::symbolicLink);
            break;
        case ItemKind::mountPoint:
            skip(Skip::otherFilesystem);
            break;
        case ItemKind::special:
            skip(Skip::specialFile);
            break;
        case ItemKind::unknown:
            // Not even looked at (a mount of another user's, say): a failure
            // in its place, as a file that cannot be opened is.
            try {
                CFileException::ThrowOsError(item.error, path);
            } catch (...) {
                Fail(path);
            }
            break;
        case ItemKind::folder: {
            const bool above = std::any_of(m_levels.begin(), m_levels.end(), [&](const auto& open) {
                return open->folder->Identity() == item.id;
            });
            if (above) {
                skip(Skip::loop);
                break;
            }
            if (Known(item.id) && !m_walkedFolders.insert(item.id).second)
                break; // walked already, inside a folder handed before
            auto child = std::make_unique<Level>();
            try {
                child->folder = level.folder->OpenChild(item, path);
                if (!child->folder)
                    break; // gone, or something else stands there now
                child->items = child->folder->List(path);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (...) {
                Fail(path);
                break;
            }
            std::sort(child->items.begin(), child->items.end(),
                      [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
            child->path = std::move(path);
            work += child->items.size() / 16;     // the listing's share
            m_levels.push_back(std::move(child)); // level is not used after this
            break;
        }
        }
    }
    return false;
}

void FolderWalk::Run()
{
    while (!Step(std::numeric_limits<std::size_t>::max())) {
    }
}

void FolderWalk::Finish()
{
    m_finished = true;
    if (m_foldersHanded == 0)
        return;
    // A file found in a folder that was also named itself is done where it
    // was named.
    std::unordered_set<NodeIdentity, NodeIdentityHash> named;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].fromFolder && !m_entries[i].failure)
            if (const std::optional<NodeIdentity> id = LookAtNamed(m_entries[i].path).id)
                named.insert(*id);
    if (named.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].fromFolder && named.count(m_entryIds[i]) != 0)
            continue;
        if (kept != i) {
            m_entries[kept] = std::move(m_entries[i]);
            m_entryIds[kept] = m_entryIds[i];
        }
        ++kept;
    }
    m_entries.resize(kept);
    m_entryIds.resize(kept);
}
