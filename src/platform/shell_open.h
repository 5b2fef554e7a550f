#pragma once
// Opening a file or a web address with the desktop's own program for it.

#include <functional>
#include <string>

namespace platform
{

// Opens the file (a path) or the address (with a scheme such as "https:")
// under a wait cursor; false when the desktop could not open it.
bool RunWithShell(const std::string& fileOrAddress);

// How a web page or a file handed to the desktop fared.
enum class OpenResult {
    Opened,    // a browser (or the file's viewer) took it
    NoOpener,  // the desktop has no program that opens web pages and files
    NoProgram, // the opener found no browser, or no viewer for the file's kind
    Failed,    // the opener could not be started, or the program it ran failed
};

// Hands the web address or file path to the desktop's opener (xdg-open)
// without waiting for the browser or viewer: `done` hears how it went, once,
// on the calling thread's event loop, when the opener has ended (a program
// it started in the foreground keeps it running until that program is
// closed). Without that opener Qt's own choice is tried, and `done` hears
// before the call returns.
void OpenWithDesktop(const std::string& fileOrAddress, std::function<void(OpenResult)> done);

} // namespace platform
