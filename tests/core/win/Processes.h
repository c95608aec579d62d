#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Runs the test helper (quorvel-test-helper.exe, beside the test program)
// with args, waits for it and returns its exit code, or -1.
int RunHelper(const std::vector<std::string>& args);

// The helper started with args, running beside the test until Finish.
class HelperProcess
{
public:
    explicit HelperProcess(const std::vector<std::string>& args);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The first line it wrote, without its line end.
    std::string ReadLine();
    // Ends its standard input and waits for it; its exit code, or -1.
    int Finish();

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_input = nullptr;  // our end of its standard input
    HANDLE m_output = nullptr; // our end of its standard output
};

// A program that holds a file open the way a video player does: reading,
// and sharing reading, writing and deletion with everyone else.
class PlayerHoldingFile
{
public:
    explicit PlayerHoldingFile(const std::string& path);
    // Whether it has the file open ("holding"), or else what it said.
    const std::string& Said() const { return m_said; }
    bool Holding() const { return m_said == "holding"; }

private:
    HelperProcess m_helper;
    std::string m_said;
};
