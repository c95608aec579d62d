#pragma once

#include <string_view>

// The help page (res/help/quorvel.html), which both desktop programs open
// at the topic of the dialog the user is in when F1 is pressed.
inline constexpr std::string_view kHelpPageName = "quorvel.html";

// The page's anchor for a dialog template (IDD_MAIN: "main-dialog",
// IDD_ABOUT: "about-box"); empty for any other, which opens the page at its
// start.
std::string_view HelpTopicAnchor(int templateId);
