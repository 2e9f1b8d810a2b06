#pragma once
// The process's command line as one text.

#include <string>

namespace platform {

// The process's command line as one text: the program path in double quotes, then each
// argument after a space; an argument holding a space or a tab is put in double quotes.
// Empty when it cannot be read.
std::string ProcessCommandLine();

} // namespace platform
