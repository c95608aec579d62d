// The test programs' own state folder on Linux: XDG_STATE_HOME.

#include "PrivateState.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {
pid_t g_owner = 0;
} // namespace

std::filesystem::path MakePrivateStateFolder()
{
    const char* base = ::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-state-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    ::setenv("XDG_STATE_HOME", pattern.c_str(), 1);
    g_owner = ::getpid();
    return pattern;
}

bool OwnsPrivateStateFolder()
{
    // A forked child inherits g_owner but has its own process id, so it gets false.
    return ::getpid() == g_owner;
}
