// The form in which the Windows file layer opens a path, and the UTF-8 and
// UTF-16 forms of names, lone surrogates included.

#include "core/FilePath.h"
#include "core/Utf16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(LongPathForm, FilesOnDrivesAndSharesGetTheLongForm)
{
    const struct {
        std::wstring full;
        std::optional<std::wstring> open;
    } rows[] = {
        {L"C:\\v\\clip.mp4", L"\\\\?\\C:\\v\\clip.mp4"},
        {L"z:\\a", L"\\\\?\\z:\\a"},
        {L"\\\\server\\share\\v\\clip.mp4", L"\\\\?\\UNC\\server\\share\\v\\clip.mp4"},
        // Already in the long form: taken as it is.
        {L"\\\\?\\C:\\v\\clip.mp4", L"\\\\?\\C:\\v\\clip.mp4"},
        {L"\\\\?\\UNC\\server\\share\\clip.mp4", L"\\\\?\\UNC\\server\\share\\clip.mp4"},
        {L"\\\\?\\unc\\server\\share\\clip.mp4", L"\\\\?\\unc\\server\\share\\clip.mp4"},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\clip.mp4",
         L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\clip.mp4"},
        // Devices, and what is no file on a drive or a share.
        {L"\\\\.\\CON", std::nullopt},
        {L"\\\\.\\nul", std::nullopt},
        {L"\\\\.\\C:", std::nullopt},
        {L"\\\\.\\C:\\v\\clip.mp4", std::nullopt},
        {L"\\\\.\\PhysicalDrive0", std::nullopt},
        {L"\\\\.\\pipe\\name", std::nullopt},
        {L"\\??\\C:\\v\\clip.mp4", std::nullopt},
        {L"\\\\?\\GLOBALROOT\\Device\\Null", std::nullopt},
        {L"\\\\?\\C:", std::nullopt},
        {L"\\\\?\\C:\\", std::nullopt},
        {L"\\\\?\\UNC\\server", std::nullopt},
        {L"\\\\?\\UNC\\server\\share", std::nullopt},
        {L"\\\\server\\share", std::nullopt},
        {L"\\\\server", std::nullopt},
        {L"C:\\", std::nullopt},
        {L"C:", std::nullopt},
        {L"clip.mp4", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<std::wstring> open = LongPathForm(row.full);
        EXPECT_EQ(open, row.open) << Narrow(row.full);
    }
}

TEST(FullPathOf, NamesStayAsGivenAndDotSegmentsResolve)
{
    const struct {
        std::wstring path;
        std::wstring start;     // what GetFullPathNameW is asked to make full
        std::wstring fullStart; // what it answers
        std::wstring full;
    } rows[] = {
        {L"clip.mp4.", L".", L"C:\\v", L"C:\\v\\clip.mp4."},
        {L"clip.mp4 ", L".", L"C:\\v", L"C:\\v\\clip.mp4 "},
        {L"CON.mp4", L".", L"C:\\v", L"C:\\v\\CON.mp4"},
        {L"CON", L".", L"C:\\v", L"C:\\v\\CON"},
        {L"a\\.\\b\\..\\..\\x..", L".", L"C:\\v\\w", L"C:\\v\\w\\x.."},
        {L"..\\..\\..\\x", L".", L"C:\\v", L"C:\\x"},
        {L"sub/clip.mp4", L".", L"C:\\v", L"C:\\v\\sub\\clip.mp4"},
        {L"sub\\\\clip.mp4", L".", L"C:\\v", L"C:\\v\\sub\\clip.mp4"},
        {L"...", L".", L"C:\\v", L"C:\\v\\..."},
        {L"folder\\", L".", L"C:\\v", L"C:\\v\\folder\\"},
        {L"clip.mp4", L".", L"\\\\server\\share\\v", L"\\\\server\\share\\v\\clip.mp4"},
        {L"..\\..\\clip.mp4", L".", L"\\\\server\\share\\v", L"\\\\server\\share\\clip.mp4"},
        {L"D:clip.mp4.", L"D:", L"D:\\w", L"D:\\w\\clip.mp4."},
        {L"\\clip.mp4.", L"\\", L"C:\\", L"C:\\clip.mp4."},
        {L"/v/clip.mp4 ", L"\\", L"C:\\", L"C:\\v\\clip.mp4 "},
        {L"C:\\v\\..\\clip.mp4.", L"C:\\", L"C:\\", L"C:\\clip.mp4."},
        {L"c:/v/clip.mp4", L"c:\\", L"c:\\", L"c:\\v\\clip.mp4"},
        {L"\\\\server\\share\\..\\clip.mp4.", L"\\\\server\\share\\", L"\\\\server\\share\\",
         L"\\\\server\\share\\clip.mp4."},
        // Taken as they are: the long form, and devices (which the long
        // form then refuses).
        {L"\\\\?\\C:\\v\\clip.mp4.", L"", L"", L"\\\\?\\C:\\v\\clip.mp4."},
        {L"\\\\.\\CON", L"", L"", L"\\\\.\\CON"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StartOfPath(row.path), row.start) << Narrow(row.path);
        EXPECT_EQ(FullPathOf(row.path, row.fullStart), row.full) << Narrow(row.path);
    }
}

TEST(Utf16, NamesRoundTripExactly)
{
    const struct {
        std::string utf8;
        std::wstring utf16;
    } rows[] = {
        {"", L""},
        {"clip.mp4", L"clip.mp4"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         L"Gr\u00FC\u00DF"
         L"e"},
        {"\xE6\x98\xA0\xE7\x94\xBB", L"\u6620\u753B"},
        {"\xF0\x9F\x8E\xAC", L"\xD83C\xDFAC"},                             // a character beyond 16 bits
        {"e\xCC\x81", L"e\u0301"},                                         // combining accent, kept apart
        {"\xED\xA0\x80x", std::wstring(L"\xD800") + L"x"},                 // a lone high surrogate
        {"x\xED\xBF\xBF", std::wstring(L"x") + L"\xDFFF"},                 // a lone low surrogate
        {"\xED\xBF\xBF\xED\xA0\x80", std::wstring(L"\xDFFF") + L"\xD800"}, // low before high: two lone ones
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Widen(row.utf8), row.utf16) << row.utf8;
        EXPECT_EQ(Narrow(row.utf16), row.utf8) << row.utf8;
    }
}

TEST(Utf16, WhatIsNotUtf8IsRefused)
{
    for (const std::string& text : {
             std::string("\x80"),                     // a continuation byte alone
             std::string("\xC3"),                     // cut short
             std::string("\xE6\x98"),                 // cut short
             std::string("\xC0\xAF"),                 // overlong '/'
             std::string("\xE0\x80\xAF"),             // overlong '/'
             std::string("\xF4\x90\x80\x80"),         // beyond U+10FFFF
             std::string("\xFF"),                     // never in UTF-8
             std::string("\xED\xA0\xBC\xED\xBE\xAC"), // a pair in 3-byte forms: a second spelling of U+1F3AC
         }) {
        EXPECT_FALSE(Widen(text).has_value()) << testing::PrintToString(text);
    }
}

} // namespace
