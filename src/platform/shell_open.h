#pragma once
// Opening a file or a web address with the desktop's own program for it.

#include <string>

namespace platform
{

// Opens the file (a path) or the address (with a scheme such as "https:")
// under a wait cursor; false when the desktop could not open it.
bool RunWithShell(const std::string& fileOrAddress);

} // namespace platform
