// Power cuts, provoked for real: the real quorvel-cli locks or unlocks a
// batch of small files on a loop image (ext4, xfs, btrfs), the filesystem is
// shut down without a journal flush (what had not reached the disk is lost)
// right after the batch or at a random moment of it, and mounted again. Every
// file quorvel-cli reported done must be in the state it reported, and every
// other file in a state docs/INTERRUPTED-BATCHES.md names. As root with loop
// devices; skipped, with the reason, elsewhere.
//
// QUORVEL_CLI names another quorvel-cli to try; QUORVEL_POWER_CUT_SEED
// repeats the random sizes, contents and moments of a run (each test prints
// its seed).
#include "FileStates.h"
#include "PowerCutFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kKey = "Cut4Key!";
constexpr int kFiles = 1000;     // a batch cut right after it ended
constexpr int kRoundFiles = 400; // each of the batches cut at a random moment

std::string CliPath()
{
    const char* given = std::getenv("QUORVEL_CLI");
    return given && *given ? given : QUORVEL_CLI_PATH;
}

enum class Step { lock, unlock };

// count files of random sizes and random bytes in a fresh folder: plain
// for a lock, locked with the key for an unlock, all of it made durable
// before the batch starts. Among the sizes are whole blocks, whose 8 bytes
// appended need a block of their own.
struct Batch {
    std::string folder;
    std::vector<std::string> names;
    std::vector<std::string> plain;

    Batch(LoopImage& image, const std::string& name, Step step, int count, std::mt19937& random)
        : folder(image.Path() + "/" + name)
    {
        if (::mkdir(folder.c_str(), 0755) != 0)
            throw std::runtime_error("mkdir " + folder);
        std::uniform_int_distribution<int> size(8, 9000), byte(0, 255), kind(0, 9);
        for (int i = 0; i < count; ++i) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "f%04d", i);
            names.push_back(buffer);
            const int roll = kind(random);
            const std::size_t length = roll == 0 ? 4096
                : roll == 1                      ? 8192
                                                 : static_cast<std::size_t>(size(random));
            std::string bytes(length, '\0');
            for (char& c : bytes)
                c = static_cast<char>(byte(random));
            plain.push_back(bytes);
            WriteFile(Path(i), step == Step::lock ? bytes : Locked(bytes, kKey));
        }
        WriteFile(image.Path() + "/key", kKey + "\n");
        image.Sync();
    }
    std::string Path(std::size_t i) const { return folder + "/" + names[i]; }
};

// quorvel-cli running on a batch, its -v lines read as they come.
class CliRun
{
public:
    CliRun(const Batch& batch, Step step, const std::vector<std::string>& options, const std::string& keyFile)
    {
        std::vector<std::string> args = {CliPath(), step == Step::lock ? "encrypt" : "decrypt", "-v", "-k",
                                         keyFile};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("--");
        args.insert(args.end(), batch.names.begin(), batch.names.end());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        m_errPath = batch.folder + ".err";
        m_started = std::chrono::steady_clock::now();
        m_pid = ::fork();
        if (m_pid == 0) {
            const int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            if (err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0
                || ::chdir(batch.folder.c_str()) != 0)
                _exit(126);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~CliRun()
    {
        if (m_pid > 0)
            Wait();
        if (m_out >= 0)
            ::close(m_out);
    }

    // Reads what has come, waiting at most until deadline; false at the end
    // of the output.
    bool ReadSome(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p = {m_out, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
            return true;
        char buffer[4096];
        const ssize_t got = ::read(m_out, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        m_text.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = m_text.find('\n')) != std::string::npos) {
            m_lines.push_back(m_text.substr(0, end));
            m_text.erase(0, end + 1);
        }
        return true;
    }
    void ReadAll()
    {
        while (ReadSome(std::chrono::steady_clock::now() + std::chrono::hours(1))) {
        }
    }
    // The power cut while the program may still run: it is stopped, what it
    // wrote by then is read (a line cut short is none), the filesystem is
    // cut, and the program is killed and reaped. The lines read are all it
    // reported. After Wait(), just the cut.
    void CutWhileRunning(LoopImage& image)
    {
        if (m_pid <= 0) {
            image.Cut();
            return;
        }
        const auto ended = ::CutWhileRunning(image, m_pid, [this] {
            pollfd p = {m_out, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0 && ReadSome(std::chrono::steady_clock::now())) {
            }
        });
        m_pid = -1;
        m_took = std::chrono::steady_clock::now() - m_started;
        m_status = ended && WIFEXITED(*ended) ? WEXITSTATUS(*ended) : -1;
    }
    // Waits for the program to end; its exit status, -1 for a signal.
    int Wait()
    {
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            m_took = std::chrono::steady_clock::now() - m_started;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_status;
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    std::chrono::steady_clock::time_point Started() const { return m_started; }
    std::chrono::steady_clock::duration Took() const { return m_took; }
    std::string Errors() const { return ReadFile(m_errPath); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_text, m_errPath;
    std::vector<std::string> m_lines;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::duration m_took{};
};

// The files the -v lines name as done.
std::set<std::string> Reported(const std::vector<std::string>& lines, Step step)
{
    const std::string prefix = step == Step::lock ? "encrypted " : "decrypted ";
    std::set<std::string> names;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0)
            names.insert(line.substr(prefix.size()));
        else
            ADD_FAILURE() << "a line that is no report: " << line;
    }
    return names;
}

// Looks at every file of the batch after the cut: each file reported done
// must be in the state reported, every other one in a state docs/INTERRUPTED-BATCHES.md names.
// Failures are told once per state found, with a few of the files' names.
void ExpectAsReported(const Batch& batch, const std::set<std::string>& reported, Step step,
                      const std::string& filesystem, const std::string& context)
{
    const FileState promised = step == Step::lock ? FileState::locked : FileState::plain;
    std::map<std::string, std::vector<std::string>> wrong, found;
    for (std::size_t i = 0; i < batch.names.size(); ++i) {
        const FoundState state = ClassifyFile(ReadFile(batch.Path(i)), batch.plain[i], kKey);
        const bool wasReported = reported.count(batch.names[i]) != 0;
        const std::string description = Describe(state) + (wasReported ? " (reported done)" : "");
        found[description].push_back(batch.names[i]);
        if ((wasReported && state.state != promised) || !NamedInInterruptedBatches(state, filesystem))
            wrong[description].push_back(batch.names[i]);
    }
    std::ostringstream summary;
    for (const auto& [description, names] : found)
        summary << "\n  " << names.size() << " " << description;
    for (const auto& [description, names] : wrong) {
        std::ostringstream some;
        for (std::size_t k = 0; k < names.size() && k < 5; ++k)
            some << " " << names[k];
        ADD_FAILURE() << context << ": " << names.size() << " of " << batch.names.size()
                      << " files came back " << description << ", e.g." << some.str()
                      << "\nall files after the cut:" << summary.str();
    }
    if (wrong.empty())
        std::cout << context << ", after the cut:" << summary.str() << "\n";
}

class PowerCut : public PowerCutFixture
{
protected:
    void SetUp() override
    {
        PowerCutFixture::SetUp();
        if (IsSkipped())
            return;
        if (::access(CliPath().c_str(), X_OK) != 0)
            GTEST_FAIL() << "no quorvel-cli at " << CliPath();
    }

    std::vector<std::string> Options() const
    {
        if (GetParam().jobs.empty())
            return {};
        return {"--jobs", GetParam().jobs};
    }

    // The whole batch, then the cut as soon as quorvel-cli has exited.
    void CutRightAfter(Step step)
    {
        std::mt19937 random(PowerCutSeed());
        const Batch batch(*m_image, "batch", step, kFiles, random);
        CliRun run(batch, step, Options(), m_image->Path() + "/key");
        run.ReadAll();
        const int status = run.Wait();
        m_image->Cut();
        m_image->Remount();

        EXPECT_EQ(status, 0) << run.Errors();
        const std::set<std::string> reported = Reported(run.Lines(), step);
        EXPECT_EQ(reported.size(), batch.names.size()) << run.Errors();
        ExpectAsReported(batch, reported, step, GetParam().filesystem,
                         std::string(step == Step::lock ? "lock" : "unlock") + " of " + std::to_string(kFiles)
                             + " files, cut right after quorvel-cli exited");
    }

    // Batches of kRoundFiles cut at random moments, after a whole one that
    // shows how long a batch takes: after a random number of -v lines, and
    // after a random time within what the whole batch took.
    void CutAtRandomMoments(Step step)
    {
        std::mt19937 random(PowerCutSeed());
        auto took = std::chrono::steady_clock::duration::zero();
        for (int round = 0; round < 4; ++round) {
            const Batch batch(*m_image, "round" + std::to_string(round), step, kRoundFiles, random);
            CliRun run(batch, step, Options(), m_image->Path() + "/key");
            std::ostringstream context;
            context << (step == Step::lock ? "lock" : "unlock") << " of " << kRoundFiles << " files, round "
                    << round << ", cut ";
            if (round == 0) {
                // A whole batch first: how long one takes.
                run.ReadAll();
                run.Wait();
                took = run.Took();
                context << "right after the batch";
            } else if (round % 2 == 1) {
                const std::size_t lines =
                    std::uniform_int_distribution<std::size_t>(0, kRoundFiles - 1)(random);
                while (run.Lines().size() < lines
                       && run.ReadSome(std::chrono::steady_clock::now() + std::chrono::seconds(60))) {
                }
                context << "after " << run.Lines().size() << " -v lines (aimed at " << lines << ")";
            } else {
                const auto after = std::chrono::microseconds(
                    std::uniform_int_distribution<
                        long long>(0, std::chrono::duration_cast<std::chrono::microseconds>(took).count())(
                        random));
                const auto deadline = run.Started() + after;
                while (std::chrono::steady_clock::now() < deadline && run.ReadSome(deadline)) {
                }
                context << std::chrono::duration_cast<std::chrono::milliseconds>(after).count()
                        << " ms into it";
            }
            run.CutWhileRunning(*m_image);
            m_image->Remount();
            const std::set<std::string> reported = Reported(run.Lines(), step);
            context << " (" << reported.size() << " reported done)";
            ExpectAsReported(batch, reported, step, GetParam().filesystem, context.str());
        }
    }
};

TEST_P(PowerCut, RightAfterALockEveryFileReportedIsLocked)
{
    CutRightAfter(Step::lock);
}

TEST_P(PowerCut, RightAfterAnUnlockEveryFileReportedIsPlain)
{
    CutRightAfter(Step::unlock);
}

TEST_P(PowerCut, InTheMiddleOfALockEveryFileIsWholeAndAsReported)
{
    CutAtRandomMoments(Step::lock);
}

TEST_P(PowerCut, InTheMiddleOfAnUnlockEveryFileIsWholeAndAsReported)
{
    CutAtRandomMoments(Step::unlock);
}

INSTANTIATE_TEST_SUITE_P(LoopImages, PowerCut,
                         testing::Values(PowerCutCase{"ext4", "1"}, PowerCutCase{"ext4", ""},
                                         PowerCutCase{"xfs", "1"}, PowerCutCase{"xfs", ""},
                                         PowerCutCase{"btrfs", "1"}, PowerCutCase{"btrfs", ""}),
                         PowerCutCaseName);

} // namespace
