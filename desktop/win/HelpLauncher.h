#pragma once

#include <string>
#include <string_view>

// Opens the help page (a file) at a topic (an anchor of the page; empty for
// its start) in the user's web browser, through the shell. False when the
// page is missing or nothing could be started.
bool OpenHelpPage(const std::wstring& page, std::string_view topic);
