#include "core/JournalKeeper.h"

#include "core/FailureText.h"
#include "core/FileException.h"
#include "core/JournalFile.h"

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

void JournalKeeper::BeginChunk(std::span<const BatchJournalRecord> records)
{
    if (!Keeping())
        return;
    try {
        m_records.clear();
        m_records.reserve(records.size());
        for (const BatchJournalRecord& given : records) {
            JournalRecord record;
            record.path = FullPathForJournal(std::string(given.path));
            record.identity = {given.device, given.file};
            record.lengthBefore = given.lengthBefore;
            if (given.operation == BatchOperation::decrypt) {
                // The file's first bytes are the key block: never written here.
                record.operation = JournalOperation::unlock;
            } else {
                record.operation = JournalOperation::lock;
                record.start = given.firstBytes;
                record.startKnown = true;
            }
            m_records.push_back(std::move(record));
        }
    } catch (...) {
        // Out of memory: the chunk goes on without its records.
        return;
    }
    if (Record(m_records) || !m_sayProblem)
        return;
    if (const std::optional<std::string> problem = ProblemToSay())
        m_sayProblem(*problem);
}

void JournalKeeper::EndChunk() noexcept
{
    if (m_file && m_holdsRecords) {
        m_file->Clear();
        m_holdsRecords = false;
    }
}

bool JournalKeeper::Record(const std::vector<JournalRecord>& records)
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
        m_file->Replace(EncodeJournal(records));
        m_holdsRecords = !records.empty();
        return true;
    } catch (...) {
        m_failed = true;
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
