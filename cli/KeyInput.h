#pragma once

#include "cli/Arguments.h"

#include <string>
#include <variant>

// The key for a run: from the key file named in the request ("-" for
// standard input), or else asked for at the terminal when standard input is
// one. The result is the key's bytes as the command uses them (at most 8),
// or the usage error that stops the run before any file is touched.
std::variant<std::string, UsageError> ObtainKey(const RunRequest& request);
