// What only the Windows command line does: the key typed at the console
// is taken in the system's ANSI code page, as the desktop program takes
// it; the program writes Windows line ends; names in any script reach the
// messages intact.

#include "CliTestSupport.h"
#include "RawOutput.h"

#include "cli/win/ConsolePrompt.h"

#include <gtest/gtest.h>

#include <string>

using namespace clitest;

namespace {

TEST(AnsiKeyBytes, TheKeyIsItsTextInTheAnsiCodePage)
{
    EXPECT_EQ(cli::AnsiKeyBytes(L"Key4Test"), "Key4Test");
    EXPECT_EQ(cli::AnsiKeyBytes(L""), "");
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the rest assumes code page 1252, this system's is " << ::GetACP();
    EXPECT_EQ(cli::AnsiKeyBytes(L"T\u00E4stkey8"), "T\xE4stkey8");
    EXPECT_EQ(cli::AnsiKeyBytes(L"\u20AC-price"), "\x80-price");
    // No best fit: a character the code page lacks is refused, not guessed.
    EXPECT_EQ(cli::AnsiKeyBytes(L"\u6620\u753B"), std::nullopt);
    EXPECT_EQ(cli::AnsiKeyBytes(L"\u0100bc"), std::nullopt); // A with macron, not "A"
}

TEST(CliOutput, LinesEndWithCrLfAndNamesKeepTheirCharacters)
{
    TempDir dir;
    WriteFile(dir / "key", "Key4Test\r\n");
    const std::string name = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x98\xA0\xE7\x94\xBB.mp4";
    WriteFile(dir / name, "0123456789abcdef");
    const Outcome outcome = RunBuiltCli({"encrypt", "-v", "-k", "key", name, "missing " + name}, dir.Path());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "encrypted " + name + "\n");
    EXPECT_EQ(outcome.err, "quorvel-cli: missing " + name + ": missing " + name + " was not found.\n");
    EXPECT_EQ(ReadFile(dir / name),
              "Key4Test"
              "89abcdef"
              "01234567");

    const Outcome raw = RunBuiltCliRaw({"decrypt", "-v", "-k", "key", name, "missing"}, dir.Path());
    EXPECT_EQ(raw.status, 1);
    EXPECT_EQ(raw.out, "decrypted " + name + "\r\n");
    EXPECT_EQ(raw.err, "quorvel-cli: missing: missing was not found.\r\n");
    EXPECT_EQ(ReadFile(dir / name), "0123456789abcdef");
}

} // namespace
