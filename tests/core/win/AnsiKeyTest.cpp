// A key typed on Windows is its text in the ANSI code page, never a guess.
#include "core/AnsiKey.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(AnsiKeyBytes, TheKeyIsItsTextInTheAnsiCodePage)
{
    EXPECT_EQ(AnsiKeyBytes(L"Key4Test"), "Key4Test");
    EXPECT_EQ(AnsiKeyBytes(L""), "");
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the rest assumes code page 1252, this system's is " << ::GetACP();
    EXPECT_EQ(AnsiKeyBytes(L"T\u00E4stkey8"), "T\xE4stkey8");
    EXPECT_EQ(AnsiKeyBytes(L"\u20AC-price"), "\x80-price");
    // No best fit: a character the code page lacks is refused, not guessed.
    EXPECT_EQ(AnsiKeyBytes(L"\u6620\u753B"), std::nullopt);
    EXPECT_EQ(AnsiKeyBytes(L"\u0100bc"), std::nullopt); // A with macron, not "A"
}

} // namespace
