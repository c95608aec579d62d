// What only the Windows command line does: the program writes Windows line
// ends; names in any script reach the messages intact.

#include "CliTestSupport.h"
#include "RawOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    EXPECT_EQ(outcome.err, "quorvel-cli: missing " + name + ": The file was not found.\n");
    EXPECT_EQ(ReadFile(dir / name),
              "Key4Test"
              "89abcdef"
              "01234567");

    const Outcome raw = RunBuiltCliRaw({"decrypt", "-v", "-k", "key", name, "missing"}, dir.Path());
    EXPECT_EQ(raw.status, 1);
    EXPECT_EQ(raw.out, "decrypted " + name + "\r\n");
    EXPECT_EQ(raw.err, "quorvel-cli: missing: The file was not found.\r\n");
    EXPECT_EQ(ReadFile(dir / name), "0123456789abcdef");
}

// A name holding a right-to-left override, which would show it as another
// name, is shown with the character by its number, as on Linux.
TEST(CliOutput, FormatCharactersInNamesShowAsEscapes)
{
    TempDir dir;
    WriteFile(dir / "key", "Key4Test\r\n");
    const std::string name = "clip\xE2\x80\xAE"
                             "4pm.exe";
    WriteFile(dir / name, "0123456789abcdef");
    const Outcome outcome = RunBuiltCli({"encrypt", "-v", "-k", "key", name, "gone\xEF\xBB\xBF"}, dir.Path());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "encrypted $'clip\\u202e4pm.exe'\n");
    EXPECT_EQ(outcome.err, "quorvel-cli: $'gone\\ufeff': The file was not found.\n");
}

} // namespace
