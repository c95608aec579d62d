#include "core/JournalKeeper.h"

#include "core/FailureText.h"
#include "core/FileException.h"
#include "core/JournalFile.h"

#include <algorithm>
#include <exception>

JournalKeeper::JournalKeeper(bool enabled, std::function<void(const std::string&)> sayProblem)
    : m_enabled(enabled)
    , m_sayProblem(std::move(sayProblem))
{
}

JournalKeeper::~JournalKeeper()
{
    End();
}

namespace {

bool ByIdentity(const std::pair<FileId, std::uint64_t>& a, const std::pair<FileId, std::uint64_t>& b)
{
    return a.first.device != b.first.device ? a.first.device < b.first.device : a.first.file < b.first.file;
}

} // namespace

void JournalKeeper::Expect(JournalOperation operation, std::span<const std::string_view> files)
{
    m_operation = operation;
    m_expected = files;
    m_cursor = 0;
}

bool JournalKeeper::Covers(const BatchJournalRecord& record) const
{
    const std::pair<FileId, std::uint64_t> key{{record.device, record.file}, record.lengthBefore};
    const auto found = std::lower_bound(m_covered.begin(), m_covered.end(), key, ByIdentity);
    return found != m_covered.end() && found->first == key.first && found->second == key.second;
}

std::optional<std::size_t> JournalKeeper::PlaceOf(std::string_view path)
{
    for (std::size_t i = m_cursor; i < m_expected.size(); ++i) {
        if (m_expected[i].data() == path.data() || m_expected[i] == path) {
            m_cursor = i;
            return i;
        }
    }
    return std::nullopt;
}

void JournalKeeper::BeginChunk(std::span<const BatchJournalRecord> records)
{
    if (!Keeping() || records.empty())
        return;
    // Only a lock's chunk may rest on records made by stat: an unlock's
    // record needs the saved header, which only the held file shows (xfs can
    // leave an unlock cut short with 8 zero bytes where it stood).
    // Files kept in memory only (tmpfs) go with a power cut: their records
    // need only survive a kill, and so are written without waiting for the
    // journal's disk, each chunk's own, with none of the files after it.
    const bool durable =
        !std::all_of(records.begin(), records.end(), [](const BatchJournalRecord& r) { return r.inMemory; });
    if (m_operation == JournalOperation::lock && !m_covered.empty() && (m_coveredDurably || !durable)
        && std::all_of(records.begin(), records.end(),
                       [&](const BatchJournalRecord& r) { return Covers(r); }))
        return;
    try {
        m_records.clear();
        m_records.reserve(records.size());
        // The batch's paths are named from one current folder.
        std::optional<std::string> here;
        for (const BatchJournalRecord& given : records) {
            JournalRecord record;
            record.path = FullPathForJournal(std::string(given.path), here);
            record.identity = {given.device, given.file};
            record.lengthBefore = given.lengthBefore;
            if (given.operation == BatchOperation::decrypt) {
                // Its saved header, which the locked file shows at its end;
                // never its first bytes, the key block.
                record.operation = JournalOperation::unlock;
                record.start = given.lastBytes;
                record.startKnown = true;
            } else {
                record.operation = JournalOperation::lock;
                record.start = given.firstBytes;
                record.startKnown = true;
            }
            m_records.push_back(std::move(record));
        }
        // The files after the chunk, as far as the group reaches, up to a
        // second name of a file already in it.
        m_covered.clear();
        for (const JournalRecord& record : m_records)
            m_covered.emplace_back(record.identity, record.lengthBefore);
        std::sort(m_covered.begin(), m_covered.end(), ByIdentity);
        const std::optional<std::size_t> last = PlaceOf(records.back().path);
        const bool ahead =
            durable && m_operation == JournalOperation::lock && last && records.size() < kAheadBelow;
        for (std::size_t i = ahead ? *last + 1 : m_expected.size();
             i < m_expected.size() && m_records.size() < kGroup; ++i) {
            std::optional<JournalRecord> ahead =
                DescribeForJournal(m_operation, std::string(m_expected[i]), here);
            if (!ahead)
                continue;
            const std::pair<FileId, std::uint64_t> key{ahead->identity, ahead->lengthBefore};
            const auto place = std::lower_bound(m_covered.begin(), m_covered.end(), key, ByIdentity);
            if (place != m_covered.end() && place->first == key.first)
                break;
            m_covered.insert(place, key);
            m_records.push_back(std::move(*ahead));
        }
    } catch (...) {
        // Out of memory: the chunk goes on without its records.
        return;
    }
    m_coveredDurably = durable;
    if (Record(m_records, durable) || !m_sayProblem)
        return;
    if (const std::optional<std::string> problem = ProblemToSay())
        m_sayProblem(*problem);
}

void JournalKeeper::EndChunk() noexcept
{
    // Records of files still to come stay; the chunk's own are harmless
    // beside them (their files are whole).
    if (!m_expected.empty())
        return;
    if (m_file && m_holdsRecords) {
        m_file->Clear();
        m_holdsRecords = false;
    }
}

bool JournalKeeper::Record(const std::vector<JournalRecord>& records, bool durable)
{
    if (!Keeping())
        return false;
    if (records.empty() && !m_holdsRecords)
        return true;
    try {
        if (!m_file) {
            const std::optional<std::string> folder = JournalFolder();
            if (!folder)
                throw CFileException(CFileException::badPath, -1, "the user's state folder");
            m_file = JournalFile::Create(*folder);
        }
        m_file->Replace(EncodeJournal(records), durable);
        m_holdsRecords = !records.empty();
        return true;
    } catch (...) {
        m_failed = true;
        m_covered.clear();
        m_problem = "the journal of this batch cannot be written ("
            + DescribeFailure(std::current_exception()).text
            + "): should the batch be interrupted, its files cannot be put right automatically";
        if (m_file) {
            m_file->Remove();
            m_file.reset();
        }
        return false;
    }
}

void JournalKeeper::End() noexcept
{
    if (m_file) {
        m_file->Remove();
        m_file.reset();
    }
}

std::optional<std::string> JournalKeeper::ProblemToSay()
{
    if (!m_failed || m_said)
        return std::nullopt;
    m_said = true;
    return m_problem;
}
