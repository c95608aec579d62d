/*
 * Runs this same program again as a child, once for each filesystem asked for. It takes its own
 * options out of the arguments and checks the whole list of names before it makes the first image.
 * The child is not given the list, so its own call returns nothing and it goes on to the benchmark
 * instead of starting further children. The children's exit statuses are merged into one.
 */
#include "bench/Filesystems.h"

#include "fsimage/posix/LoopImage.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs this program again with args; its exit status.
int RunSelf(const std::vector<std::string>& args)
{
    // argv needs writable char pointers, so the arguments are copied. storage must not change once
    // its pointers have been taken.
    std::vector<std::string> storage = args;
    std::vector<char*> argv;
    for (auto& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Puts out the text buffered here first, so that it appears ahead of the child's own output.
    std::fflush(stdout);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int error = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        std::fprintf(stderr, "%s: cannot run again: %s\n", args[0].c_str(), std::strerror(error));
        return 1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and counts as 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

std::optional<int> RunOnFilesystems(int argc, char** argv)
{
    std::string kinds, dir = "/var/tmp";
    bool given = false;
    std::vector<std::string> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last, without a value, is not taken here and goes on to rest.
        if (arg == "--filesystems" && i + 1 < argc) {
            kinds = argv[++i];
            given = true;
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            rest.push_back(arg);
        }
    }
    if (!given)
        return std::nullopt;

    std::vector<std::string> names;
    std::istringstream list(kinds);
    // An empty item, as in "ext4,,xfs", is refused as an unknown name. An empty list yields no
    // item at all and is caught by the check after the loop.
    for (std::string kind; std::getline(list, kind, ',');) {
        if (kind != "ext4" && kind != "xfs" && kind != "btrfs" && kind != "tmpfs") {
            std::fprintf(stderr, "%s: --filesystems takes ext4, xfs, btrfs and tmpfs, not \"%s\"\n", argv[0],
                         kind.c_str());
            return 2;
        }
        names.push_back(kind);
    }
    if (names.empty()) {
        std::fprintf(stderr, "%s: --filesystems needs a list, such as ext4,xfs,btrfs,tmpfs\n", argv[0]);
        return 2;
    }
    int status = 0;
    int ran = 0;
    for (const std::string& kind : names) {
        std::printf("\n==== %s ====\n", kind.c_str());
        try {
            // Declared inside the try block, so it exists until the child has exited and its
            // result is recorded.
            LoopImage image(kind, dir);
            std::printf("%s%s made for the benchmark, mounted on %s\n",
                        kind == "tmpfs" ? "a tmpfs"
                                        : ("a loop " + kind + " image of 512 MiB (sparse)").c_str(),
                        image.Device().empty() ? "" : (" on " + image.Device()).c_str(),
                        image.Path().c_str());
            std::vector<std::string> args = rest;
            // Goes right after the program's name: {bench, --rounds, 5} becomes {bench, --dir,
            // path, --rounds, 5}.
            args.insert(args.begin() + 1, {"--dir", image.Path()});
            const int result = RunSelf(args);
            ++ran;
            if (result != 0) {
                std::printf("(%s: the benchmark exited %d)\n", kind.c_str(), result);
                // A later failure replaces an earlier one, but a later success does not clear it.
                status = result;
            }
        } catch (const LoopImageUnavailable& unavailable) {
            std::printf("%s passed over: %s\n", kind.c_str(), unavailable.what());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], kind.c_str(), error.what());
            status = 1;
        }
    }
    std::fflush(stdout);
    return ran == 0 ? 1 : status;
}
