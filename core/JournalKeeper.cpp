#include "core/JournalKeeper.h"

#include "core/FailureText.h"
#include "core/FileException.h"
#include "core/JournalFile.h"

#include <exception>

JournalKeeper::JournalKeeper(bool enabled)
    : m_enabled(enabled)
{
}

JournalKeeper::~JournalKeeper()
{
    End();
}

bool JournalKeeper::Record(const std::vector<JournalRecord>& records)
{
    if (!m_enabled || m_failed)
        return false;
    try {
        if (!m_file) {
            const std::optional<std::string> folder = JournalFolder();
            if (!folder)
                throw CFileException(CFileException::badPath, -1, "the user's state folder");
            m_file = JournalFile::Create(*folder);
        }
        m_file->Replace(EncodeJournal(records));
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
