// What the two file layers share of CFile (core/File.h); each system's
// File.cpp has the steps.

#include "core/File.h"

CFile::~CFile()
{
    Abort();
}

std::uint64_t CFile::Open(const std::string& path)
{
    Look(path);
    return OpenLooked();
}

void CFile::TrySetLength(std::uint64_t length) noexcept
{
    // Whatever fails: an exception that left here would end the program.
    try {
        SetLength(length);
    } catch (...) {
    }
}
