// The main of the test programs that exercise one library's threads on their
// own: it installs nothing of the process, so that ThreadSanitizer's build of
// them (tools/test) compiles only the libraries they link.

#include "no_session_bus.h"
#include "private_temp_dir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const CPrivateTempDir temporary;
    UseNoSessionBus();
    return RUN_ALL_TESTS();
}
