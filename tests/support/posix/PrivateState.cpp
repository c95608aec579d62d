// Every test program keeps the programs it runs, and the core it calls, to
// a state folder of its own: the journals of interrupted batches that one
// test leaves on purpose must not be mended, and reported, by another test's
// run, nor touch the user's own. Compiled into each test program.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class PrivateStateFolder
{
public:
    PrivateStateFolder()
    {
        const char* base = ::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-state-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        ::setenv("XDG_STATE_HOME", m_path.c_str(), 1);
        m_owner = ::getpid();
    }
    ~PrivateStateFolder()
    {
        // Not by a child that a test forked and that ends through exit().
        if (m_path.empty() || ::getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateStateFolder(const PrivateStateFolder&) = delete;
    PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

private:
    std::string m_path;
    pid_t m_owner = 0;
};

const PrivateStateFolder privateState;

} // namespace
