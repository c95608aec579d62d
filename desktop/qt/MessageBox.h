#pragma once

#include "desktop/FailureReport.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Message-box styles (desktop/FailureReport.h): every box has the one button
// OK; the icon in bits 4 to 7; system-modal above them. The icon rule is
// ApplyIconRule, there.
enum : unsigned {
    MB_OK = BoxStyle::kOk,
    MB_ICONSTOP = BoxStyle::kIconStop,
    MB_ICONEXCLAMATION = BoxStyle::kIconExclamation,
    MB_ICONMASK = BoxStyle::kIconMask,
    MB_SYSTEMMODAL = BoxStyle::kSystemModal,
};

// A box as the convention makes it, before it is shown.
struct MessageBoxRequest {
    QString caption; // the application title: QCoreApplication::applicationName()
    QString text;
    unsigned style; // with the icon rule applied
    QWidget* owner; // the window that is modal right now, else the main window
};
MessageBoxRequest MakeMessageBoxRequest(const QString& text, unsigned style);

// Shows a box by the program's convention (MakeMessageBoxRequest), modal to
// its owner, with one OK button; a system-modal box also stays above all
// other windows. Returns when the user has closed it.
void AfxMessageBox(const QString& text, unsigned style = MB_OK);

// A test seam: while one exists, AfxMessageBox shows nothing. It records the
// box it would have shown and calls answer (when given) in its place, which
// stands for the user reading the box and closing it. Hooks nest: the newest
// one answers.
class MessageBoxHook
{
public:
    using Answer = std::function<void(const MessageBoxRequest& box)>;

    explicit MessageBoxHook(Answer answerWith = {});
    ~MessageBoxHook();
    MessageBoxHook(const MessageBoxHook&) = delete;
    MessageBoxHook& operator=(const MessageBoxHook&) = delete;

    // Every box asked for while this hook answered, in order.
    const std::vector<MessageBoxRequest>& Shown() const { return shown; }

private:
    friend void AfxMessageBox(const QString& text, unsigned style);

    Answer answer;
    std::vector<MessageBoxRequest> shown;
    MessageBoxHook* previous;
};
