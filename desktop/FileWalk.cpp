#include "desktop/FileWalk.h"

#include "core/FileLock.h"

FileOperation EncryptOperation()
{
    return [](const std::string& path, const std::string& key) { EncryptFile(path, key); };
}

FileOperation DecryptOperation(std::function<void()> reportInvalidKey)
{
    return [report = std::move(reportInvalidKey)](const std::string& path, const std::string& key) {
        if (DecryptFile(path, key) == DecryptResult::invalidKey)
            report();
    };
}

void WalkChosenFiles(const std::vector<std::string>& paths, const FileOperation& operation,
                     const WalkSteps& steps)
{
    for (std::size_t done = 0; done < paths.size(); ++done) {
        if (steps.goOn && !steps.goOn(done))
            return;
        const std::string& path = paths[done];
        // A file deleted or moved since it was chosen is passed over quietly.
        if (!steps.exists(path))
            continue;
        // The field cannot change during the batch (every window it brings up
        // is modal), but it is read for each file all the same.
        const std::string key = steps.readKey();
        operation(path, key);
    }
}
