// The main of every test program: the process's services are installed as
// the program's own start-up installs them, so a test sees the core as the
// program does. Tests install their own message box, progress window or
// temporary files on top, for the length of the test.

#include "app/process_services.h"
#include "no_session_bus.h"
#include "private_temp_dir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const CPrivateTempDir temporary;
    UseNoSessionBus();
    InstallProcessServices({});
    const int result = RUN_ALL_TESTS();
    RemoveProcessServices();
    return result;
}
