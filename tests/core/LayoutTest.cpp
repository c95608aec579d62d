// The locked-file layout on real files: exact bytes and lengths after every
// Encrypt and Decrypt of a sequence, and one "Invalid key" report per
// mismatch.

#include "Caught.h"
#include "TestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

enum class Op { Encrypt, Decrypt };
// Done means no exception and no mismatch, InvalidKey is the result DecryptFile returns, and
// PastEnd is a thrown CFileException with cause endOfFile.
enum class Outcome { Done, InvalidKey, PastEnd };

// Steps of a case run on one file, so each starts from the bytes the previous one left; reordering
// or removing a step changes what the later ones must expect.
struct Step {
    Op op;
    std::string key;
    Outcome outcome;
    std::string after; // the whole file afterwards
};

struct LayoutCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // GoogleTest accepts there.
    const char* name;
    // What the file holds before the first step; some rows start with bytes that already look
    // locked.
    std::string plain;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.name;
}

const std::string kPlain20 = "0123456789ABCDEFGHIJ";
const std::string kLarge = Pattern(1000);

// Encrypt puts the key block over the first eight bytes and appends the bytes it replaced; Decrypt
// moves the last eight back and cuts them off. So "012345678" locked with " space  " is the key,
// "8", then "01234567": 17 bytes. A second lock saves the first key block at the end, taking 20
// bytes to 28 and then 36. In files under eight bytes the key is compared first: on "1234567" the
// key "1234568" is a mismatch, while "1234567" matches and is refused as past the end. The s
// suffix covers all adjacent literals, which keeps their zero bytes.
std::vector<LayoutCase> Cases()
{
    // clang-format off
    return {
        {"EmptyFileBecomesKeyBlockAlone", "",
         {{Op::Encrypt, "Key 1 Ab", Outcome::Done, "Key 1 Ab"},
          {Op::Decrypt, "Key 1 Ab", Outcome::Done, ""}}},
        {"EightBytesBecomeSixteen", "01234567",
         {{Op::Encrypt, "aB cD eF", Outcome::Done, "aB cD eF01234567"},
          {Op::Decrypt, "aB cD eF", Outcome::Done, "01234567"}}},
        {"NineBytes", "012345678",
         {{Op::Encrypt, " space  ", Outcome::Done, " space  801234567"},
          {Op::Decrypt, " space  ", Outcome::Done, "012345678"}}},
        {"LargerFileKeepsItsMiddleInPlace", kLarge,
         {{Op::Encrypt, "MiXeD-42", Outcome::Done, Locked(kLarge, "MiXeD-42")},
          {Op::Decrypt, "MiXeD-42", Outcome::Done, kLarge}}},
        {"ShortKeyIsPaddedWithZeros", kPlain20,
         {{Op::Encrypt, "abcde", Outcome::Done, "abcde\0\0\0"s "89ABCDEFGHIJ" "01234567"},
          {Op::Decrypt, "abcde", Outcome::Done, kPlain20}}},
        {"FiveByteKeyMatchesKeyZeroAnything", "abcde\0XY"s "middle" "SAVED-HD",
         {{Op::Decrypt, "abcde", Outcome::Done, "SAVED-HD" "middle"}}},
        {"FiveByteKeyNeedsTheZero", "abcdeXYZ" "middle" "SAVED-HD",
         {{Op::Decrypt, "abcde", Outcome::InvalidKey, "abcdeXYZ" "middle" "SAVED-HD"}}},
        {"StoredKeyMustMatchInLength", "abcde\0XY"s "middle" "SAVED-HD",
         {{Op::Decrypt, "abcd", Outcome::InvalidKey, "abcde\0XY"s "middle" "SAVED-HD"},
          {Op::Decrypt, "abcdef", Outcome::InvalidKey, "abcde\0XY"s "middle" "SAVED-HD"}}},
        {"CaseAndEveryCharacterCount", kPlain20,
         {{Op::Encrypt, "Secret12", Outcome::Done, Locked(kPlain20, "Secret12")},
          {Op::Decrypt, "secret12", Outcome::InvalidKey, Locked(kPlain20, "Secret12")},
          {Op::Decrypt, "Secret13", Outcome::InvalidKey, Locked(kPlain20, "Secret12")},
          {Op::Decrypt, "Secret1", Outcome::InvalidKey, Locked(kPlain20, "Secret12")},
          {Op::Decrypt, "Secret12", Outcome::Done, kPlain20}}},
        {"TwoLayersPeelOutermostFirst", kPlain20,
         {{Op::Encrypt, "first__1", Outcome::Done, Locked(kPlain20, "first__1")},
          {Op::Encrypt, "second_2", Outcome::Done, "second_2" "89ABCDEFGHIJ" "01234567" "first__1"},
          {Op::Decrypt, "first__1", Outcome::InvalidKey, "second_2" "89ABCDEFGHIJ" "01234567" "first__1"},
          {Op::Decrypt, "second_2", Outcome::Done, Locked(kPlain20, "first__1")},
          {Op::Decrypt, "second_2", Outcome::InvalidKey, Locked(kPlain20, "first__1")},
          {Op::Decrypt, "first__1", Outcome::Done, kPlain20}}},
        {"TwoLayersOtherOrder", kPlain20,
         {{Op::Encrypt, "second_2", Outcome::Done, Locked(kPlain20, "second_2")},
          {Op::Encrypt, "first__1", Outcome::Done, "first__1" "89ABCDEFGHIJ" "01234567" "second_2"},
          {Op::Decrypt, "second_2", Outcome::InvalidKey, "first__1" "89ABCDEFGHIJ" "01234567" "second_2"},
          {Op::Decrypt, "first__1", Outcome::Done, Locked(kPlain20, "second_2")},
          {Op::Decrypt, "second_2", Outcome::Done, kPlain20}}},
        {"SameKeyTwiceNeedsTwoDecrypts", kPlain20,
         {{Op::Encrypt, "SameKey!", Outcome::Done, Locked(kPlain20, "SameKey!")},
          {Op::Encrypt, "SameKey!", Outcome::Done, "SameKey!" "89ABCDEFGHIJ" "01234567" "SameKey!"},
          {Op::Decrypt, "SameKey!", Outcome::Done, Locked(kPlain20, "SameKey!")},
          {Op::Decrypt, "SameKey!", Outcome::Done, kPlain20},
          {Op::Decrypt, "SameKey!", Outcome::InvalidKey, kPlain20}}},
        {"EightByteLockedFileOfEmptyPlain", "",
         {{Op::Encrypt, "12345678", Outcome::Done, "12345678"},
          {Op::Encrypt, "abcdefgh", Outcome::Done, "abcdefgh" "12345678"},
          {Op::Decrypt, "abcdefgh", Outcome::Done, "12345678"},
          {Op::Decrypt, "12345678", Outcome::Done, ""}}},
        {"PlainFileWithOtherKeyIsLeftAlone", kPlain20,
         {{Op::Decrypt, "ABCDEFGH", Outcome::InvalidKey, kPlain20}}},
        {"PlainFileBeginningWithTheKeyCountsAsLocked", "KEY12345" "middle" "TAILBYTE",
         {{Op::Decrypt, "KEY12345", Outcome::Done, "TAILBYTE" "middle"}}},
        {"OnlyTheFirstEightKeyBytesCount", kPlain20,
         {{Op::Encrypt, "ABCDEFGHIJKL", Outcome::Done, Locked(kPlain20, "ABCDEFGH")},
          {Op::Decrypt, "ABCDEFGHzzz", Outcome::Done, kPlain20}}},
        {"EmptyKeyNeverMatches", "\0\0\0\0\0\0\0\0"s "data" "SAVED-HD",
         {{Op::Decrypt, "", Outcome::InvalidKey, "\0\0\0\0\0\0\0\0"s "data" "SAVED-HD"}}},
        {"EmptyFileIsNotLocked", "",
         {{Op::Decrypt, "abc", Outcome::InvalidKey, ""},
          {Op::Decrypt, "", Outcome::InvalidKey, ""}}},
        {"OneByteFileIsRefused", "x",
         {{Op::Encrypt, "abcdefgh", Outcome::PastEnd, "x"}}},
        {"SevenByteFileIsRefused", "1234567",
         {{Op::Encrypt, "abcdefgh", Outcome::PastEnd, "1234567"},
          {Op::Decrypt, "1234567", Outcome::PastEnd, "1234567"},
          {Op::Decrypt, "1234568", Outcome::InvalidKey, "1234567"}}},
        {"ShortFileWithMatchingKeyIsRefused", "abc\0\0"s,
         {{Op::Decrypt, "abc", Outcome::PastEnd, "abc\0\0"s},
          {Op::Decrypt, "abd", Outcome::InvalidKey, "abc\0\0"s}}},
    };
    // clang-format on
}

class Layout : public testing::TestWithParam<LayoutCase>
{};

// Each case gets a fresh folder and file, then every step is checked for its report, its exception
// and the resulting bytes before the next one runs.
TEST_P(Layout, EveryStepLeavesExactBytes)
{
    const LayoutCase& layout = GetParam();
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, layout.plain);

    for (std::size_t i = 0; i < layout.steps.size(); ++i) {
        const Step& step = layout.steps[i];
        // Names the step, counted from 1, in every failure below, since all steps share the same
        // expectations.
        SCOPED_TRACE("step " + std::to_string(i + 1) + " with key \"" + step.key + "\"");
        // Taken from the disk rather than from the table, so a refused step is compared with what
        // the file really held.
        const std::string before = ReadFile(path);
        int reports = 0;
        // An exception leaves the lambda before reports can rise, so a refused step must count no
        // mismatch.
        const auto error = CaughtFileError([&] {
            if (step.op == Op::Encrypt)
                EncryptFile(path, step.key);
            else if (DecryptFile(path, step.key) == DecryptResult::invalidKey)
                ++reports;
        });

        EXPECT_EQ(reports, step.outcome == Outcome::InvalidKey ? 1 : 0);
        if (step.outcome == Outcome::PastEnd) {
            // This must be an ASSERT: the lines below dereference error, which would be empty if
            // nothing was thrown.
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->m_cause, CFileException::endOfFile);
            // Minus one takes the place of a system error number here.
            EXPECT_EQ(error->m_lOsError, -1);
            EXPECT_EQ(error->m_strFileName, path);
            EXPECT_EQ(ReadFile(path), before) << "a refused file must stay as it was";
        } else {
            // The message is evaluated only when the expectation fails, that is when error holds a
            // value, so an empty optional is not dereferenced.
            EXPECT_FALSE(error.has_value()) << error->what();
        }
        // Checked for every outcome: after a mismatch or a refusal, the table repeats the bytes
        // from before the step.
        EXPECT_EQ(ReadFile(path), step.after);
        EXPECT_EQ(FileSize(path), step.after.size());
    }
}

// ValuesIn copies the rows, so the temporary vector from Cases() may go away before the tests run.
INSTANTIATE_TEST_SUITE_P(Cases, Layout, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
