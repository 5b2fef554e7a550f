// The main of the test programs that exercise one library's threads on their
// own: it installs nothing of the process, so that ThreadSanitizer's build of
// them (tools/test) compiles only the libraries they link.

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

// A bus address that can never be reached (/dev/null is no folder); the
// programs that tests start inherit it, as under the full test main.
constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 0);
    return RUN_ALL_TESTS();
}
