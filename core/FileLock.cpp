#include "core/FileLock.h"
#include "core/FileLockSeam.h"

#include "core/FileChange.h"

// The system's seam of its calls (core/posix or core/win, chosen by the build).
#include "SysCalls.h"

// One file, one step after the other, each on the disk before the next
// (core/FileChange.h): durable when the call returns.

void EncryptFile(const std::string& path, std::string_view key, const SysCalls& sys)
{
    FileChange change(sys);
    change.Look(path);
    if (change.Open(BatchOperation::encrypt, key) == FileChange::Plan::twoSteps) {
        change.FirstStep();
        change.Flush();
    }
    change.SecondStep();
    change.Flush();
    change.Close();
}

DecryptResult DecryptFile(const std::string& path, std::string_view key, const SysCalls& sys)
{
    FileChange change(sys);
    change.Look(path);
    if (change.Open(BatchOperation::decrypt, key) == FileChange::Plan::leaveAlone)
        return DecryptResult::invalidKey;
    change.FirstStep();
    change.Flush();
    change.SecondStep();
    change.Flush();
    change.Close();
    return DecryptResult::unlocked;
}

void EncryptFile(const std::string& path, std::string_view key)
{
    EncryptFile(path, key, SystemCalls());
}

DecryptResult DecryptFile(const std::string& path, std::string_view key)
{
    return DecryptFile(path, key, SystemCalls());
}
