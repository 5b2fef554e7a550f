#pragma once
// Opening a file or a web address with the desktop's own program for it.

#include <functional>
#include <string>

namespace platform
{

// Opens the file (a path) or the address (with a scheme such as "https:")
// under a wait cursor; false when the desktop could not open it.
bool RunWithShell(const std::string& fileOrAddress);

// How a web page handed to the desktop fared.
enum class WebPageResult {
    Opened,    // a web browser took the page
    NoOpener,  // the desktop has no program that opens web pages
    NoBrowser, // the opener found no web browser to give the page to
    Failed,    // the opener could not be started, or its browser failed
};

// Hands the web address to the desktop's opener of web pages (xdg-open)
// without waiting for the browser: `done` hears how it went, once, on the
// calling thread's event loop, when the opener has ended (a browser it
// started in the foreground keeps it running until the browser is closed).
// Without that opener Qt's own choice of browser is tried, and `done` hears
// before the call returns.
void OpenWebPage(const std::string& address, std::function<void(WebPageResult)> done);

} // namespace platform
