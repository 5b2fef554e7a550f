// The main of every test program: the process's services are installed as
// the program's own start-up installs them, so a test sees the core as the
// program does. Tests install their own message box, progress window or
// temporary files on top, for the length of the test.

#include "app/process_services.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

// A bus address that can never be reached (/dev/null is no folder).
constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Without a session bus, D-Bus would start one for an X display by
    // forking from its connection thread; the child of a sanitized program
    // with many threads can then hang in the allocator before it runs
    // anything, and the program that waits for the bus never shows its
    // window. The programs that tests start inherit this.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 0);
    InstallProcessServices({});
    const int result = RUN_ALL_TESTS();
    RemoveProcessServices();
    return result;
}
