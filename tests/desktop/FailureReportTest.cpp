/*
 * Checks how a failure becomes the text and style of a message box. ReportFor turns an exception
 * and the source of the command into a FailureReport, and ApplyIconRule settles the icon of a box
 * style. A BatchFailure carries another exception with notes, and its report must be that of the
 * inner exception with only the text extended.
 */
#include "desktop/FailureReport.h"

#include "core/FileException.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <string>

TEST(IconRule, AddsTheExclamationOnlyToABoxWithoutAnIcon)
{
    using namespace BoxStyle;
    // The 0x20 row has neither of the two named icons and still gets no exclamation, while
    // kSystemModal alone does not count as an icon.
    const struct {
        unsigned style, result;
    } cases[] = {
        {kOk, kOk | kIconExclamation},
        {kOk | kIconStop, kOk | kIconStop},
        {kOk | 0x20, kOk | 0x20},
        {kOk | kSystemModal, kOk | kSystemModal | kIconExclamation},
        {kIconExclamation | kSystemModal, kIconExclamation | kSystemModal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyIconRule(c.style), c.result) << std::hex << c.style;
}

// A batch's failure with files it could not put back: the failure's own
// report (text and style), the notes after an empty line.
TEST(FailureReport, ABatchFailureIsReportedAsItsFailureWithTheNotesBelow)
{
    using namespace BoxStyle;
    // The notes hold an empty line of their own, which must come through unchanged.
    const std::string notes = "/v/3.avi could not be put back.\n\n/v/4.avi could not be put back.";
    const struct {
        std::exception_ptr failure;
        CommandSource source;
        std::string text;
        unsigned style;
    } cases[] = {
        {std::make_exception_ptr(CFileException(CFileException::hardIO, 5, "/v/2.avi")),
         CommandSource::control, "A hardware I/O error was reported while accessing /v/2.avi.", kIconStop},
        {std::make_exception_ptr(std::bad_alloc()), CommandSource::control, "Out of memory.",
         kIconExclamation | kSystemModal},
        {std::make_exception_ptr(42), CommandSource::menu, "Command failed.", kIconStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FailureReport alone = ReportFor(c.failure, c.source);
        EXPECT_EQ(alone.text, c.text);
        EXPECT_EQ(alone.style, c.style);
        // Wraps the same exception that was reported alone above, so any difference in style comes
        // from the wrapping.
        const FailureReport withNotes =
            ReportFor(std::make_exception_ptr(BatchFailure{c.failure, notes}), c.source);
        EXPECT_EQ(withNotes.text, c.text + "\n\n" + notes);
        EXPECT_EQ(withNotes.style, c.style);
    }
}
