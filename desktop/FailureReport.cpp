/*
 * Turns a caught exception into a message box's text and style, unwrapping a batch's failure
 * before the core classifies what is left.
 */
#include "desktop/FailureReport.h"

#include "core/FailureText.h"
#include "desktop/DesktopMessages.h"

unsigned ApplyIconRule(unsigned style)
{
    if ((style & BoxStyle::kIconMask) != 0)
        return style;
    // For example, kSystemModal alone (0x1000) has no icon bits and becomes 0x1030.
    return style | BoxStyle::kIconExclamation;
}

FailureReport ReportFor(std::exception_ptr failure, CommandSource source)
{
    try {
        // rethrow_exception must not be given a null pointer, so a null failure goes straight on
        // to DescribeFailure.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const BatchFailure& batch) {
        // The recursion lets the inner failure choose text and icon; nested batches add their
        // notes innermost first.
        FailureReport report = ReportFor(batch.failure, source);
        report.text += "\n\n";
        report.text += batch.notes;
        return report;
    } catch (...) {
    }
    FailureDescription description = DescribeFailure(failure);
    switch (description.kind) {
    case FailureKind::fileError:
        return {std::move(description.text), BoxStyle::kIconStop};
    case FailureKind::outOfMemory:
        return {std::move(description.text), BoxStyle::kIconExclamation | BoxStyle::kSystemModal};
    case FailureKind::other:
        break;
    }
    // No text of its own: the prompt of the command's source.
    const std::string_view prompt =
        source == CommandSource::control ? DesktopMessages::kInternalError : DesktopMessages::kCommandFailed;
    return {std::string(prompt), BoxStyle::kIconStop};
}
