// Every test program keeps the programs it runs, and the core it calls, to
// a state folder of its own: the journals of interrupted batches that one
// test leaves on purpose must not be mended, and reported, by another test's
// run, nor touch the user's own. Compiled into each test program.

#include "PrivateState.h"

#include <filesystem>
#include <system_error>

namespace {

class PrivateStateFolder
{
public:
    PrivateStateFolder()
        : m_path(MakePrivateStateFolder())
    {
    }
    ~PrivateStateFolder()
    {
        if (m_path.empty() || !OwnsPrivateStateFolder())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateStateFolder(const PrivateStateFolder&) = delete;
    PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

private:
    std::filesystem::path m_path;
};

const PrivateStateFolder privateState;

} // namespace
