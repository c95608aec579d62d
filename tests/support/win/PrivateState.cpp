// Every test program keeps the programs it runs, and the core it calls, to
// a state folder of its own (%LOCALAPPDATA% pointed at a fresh folder): the
// journals of interrupted batches that one test leaves on purpose must not
// be mended, and reported, by another test's run. Compiled into each test
// program.

#include <windows.h>

#include <filesystem>
#include <string>

namespace {

class PrivateStateFolder
{
public:
    PrivateStateFolder()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH)
            return;
        m_path = std::wstring(temp) + L"quorvel-state-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + std::to_wstring(::GetTickCount64());
        if (!::CreateDirectoryW(m_path.c_str(), nullptr)) {
            m_path.clear();
            return;
        }
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", m_path.c_str());
        _wputenv_s(L"LOCALAPPDATA", m_path.c_str());
    }
    ~PrivateStateFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateStateFolder(const PrivateStateFolder&) = delete;
    PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

private:
    std::wstring m_path;
};

const PrivateStateFolder privateState;

} // namespace
