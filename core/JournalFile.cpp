// What the two systems share of a journal file (core/JournalFile.h); each
// system's JournalFile.cpp makes, holds and removes it with its own calls.

#include "core/JournalFile.h"

#include <utility>

JournalFile::JournalFile(std::string path, std::intptr_t handle, bool isNew)
    : m_path(std::move(path))
    , m_handle(handle)
    , m_isNew(isNew)
{
}

JournalFile::~JournalFile()
{
    Remove();
}
