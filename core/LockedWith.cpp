#include "core/LockedWith.h"

#include "core/KeyBlock.h"

// The platform's file layer (core/posix or core/win, chosen by the build).
#include "File.h"

bool IsLockedWith(const std::string& path, std::string_view key)
{
    CFile file;
    const std::uint64_t length = file.Open(path);
    KeyBlock start{};
    const bool whole = length >= kKeyLength && file.Read(start.data(), start.size()) == start.size();
    file.Close();
    return whole && start == MakeKeyBlock(key);
}
