// A second program for the Windows core tests:
//   quorvel-test-helper hold PATH
//     opens PATH for reading, sharing reading, writing and deletion (as a
//     video player does), writes "holding" (or "error N") and a line end
//     on standard output, and keeps the file open until standard input ends;
//   quorvel-test-helper map PATH
//     maps PATH into its memory for reading and closes its handles, as a
//     program reading a file through a view does, writes "mapped" (or
//     "error N") and keeps the view until standard input ends;
//   quorvel-test-helper race ROUNDS KEY PATH...
//     locks and unlocks each file ROUNDS times, as the file core's race
//     test asks (see SharingTest.cpp); the exit code tells how it went.

#include "core/FileException.h"
#include "core/FileLock.h"

#include "Sdk.h"
#include "core/Utf16.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum RaceExit { kRaceOk = 0, kRaceInvalidKey = 1, kRaceOtherError = 2, kRaceGaveUp = 3, kUsage = 9 };

void WaitForEndOfInput()
{
    char buffer[64];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
}

int Hold(const std::wstring& path)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("error %lu\n", ::GetLastError());
        std::fflush(stdout);
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    WaitForEndOfInput();
    ::CloseHandle(file);
    return 0;
}

int Map(const std::wstring& path)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE mapping = file == INVALID_HANDLE_VALUE
        ? nullptr
        : ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    const DWORD error = ::GetLastError();
    if (mapping)
        ::CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!view) {
        std::printf("error %lu\n", error);
        std::fflush(stdout);
        return 1;
    }
    std::printf("mapped\n");
    std::fflush(stdout);
    WaitForEndOfInput();
    ::UnmapViewOfFile(view);
    return 0;
}

bool Unlock(const std::string& path, const std::string& key, bool& invalid)
{
    try {
        invalid = DecryptFile(path, key) == DecryptResult::invalidKey;
    } catch (const CFileException& error) {
        if (error.m_cause != CFileException::sharingViolation)
            throw;
        return false;
    }
    return true;
}

// Encrypts and decrypts every file again and again. A file the other
// program holds is skipped on Encrypt; a Decrypt it owes (after its own
// Encrypt) is retried until it gets through, so that it leaves every file
// with as many layers as it found.
int Race(int rounds, const std::string& key, const std::vector<std::string>& paths)
{
    try {
        for (int round = 0; round < rounds; ++round) {
            for (const std::string& path : paths) {
                try {
                    EncryptFile(path, key);
                } catch (const CFileException& error) {
                    if (error.m_cause == CFileException::sharingViolation)
                        continue;
                    return kRaceOtherError;
                }
                for (int attempt = 0;; ++attempt) {
                    if (attempt == 100000)
                        return kRaceGaveUp;
                    bool invalid = false;
                    if (Unlock(path, key, invalid)) {
                        if (invalid)
                            return kRaceInvalidKey;
                        break;
                    }
                    ::SwitchToThread();
                }
            }
        }
    } catch (const CFileException&) {
        return kRaceOtherError;
    }
    return kRaceOk;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == L"hold")
        return Hold(args[1]);
    if (args.size() == 2 && args[0] == L"map")
        return Map(args[1]);
    if (args.size() >= 4 && args[0] == L"race") {
        std::vector<std::string> paths;
        for (std::size_t i = 3; i < args.size(); ++i)
            paths.push_back(Narrow(args[i]));
        return Race(std::stoi(args[1]), Narrow(args[2]), paths);
    }
    return kUsage;
}
