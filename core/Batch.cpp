#include "core/Batch.h"

#include "core/FileException.h"
#include "core/FileExists.h"
#include "core/FileLock.h"

#include <string>

BatchEnd RunFileBatch(std::span<const std::string_view> paths, const BatchOptions& options,
                      BatchObserver& observer)
{
    BatchEnd end;
    std::string path;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (observer.StopRequested()) {
            end.stoppedOnRequest = true;
            return end;
        }
        observer.ChunkStarting(i, i + 1);
        path.assign(paths[i]);
        BatchResult result;
        try {
            if (options.passOverVanished && !FileExists(path))
                result.outcome = BatchOutcome::vanished;
            else if (options.operation == BatchOperation::decrypt) {
                if (DecryptFile(path, options.key) == DecryptResult::invalidKey)
                    result.outcome = BatchOutcome::invalidKey;
            } else {
                EncryptFile(path, options.key);
            }
        } catch (...) {
            result.outcome = BatchOutcome::failed;
            result.failure = std::current_exception();
        }
        end.reached = i + 1;
        observer.Report(i, result);
        if (result.outcome == BatchOutcome::failed && options.stopAtFirstFailure) {
            end.stoppedOnFailure = true;
            return end;
        }
    }
    return end;
}
