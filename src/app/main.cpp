// The program: the application object over the process's services.

#include "app/app.h"
#include "app/program_services.h"
#include "platform/heap_pages.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before Qt allocates: the start-up's heap then faults in huge pages.
    platform::ReserveHeapInHugePages();
    CApp app(argc, argv);
    CProgramServices services;

    // What Qt left of the command line are the files to open, byte for byte.
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    app.SetCommandLineFiles(std::move(files));

    const int status = app.InitInstance() ? CApp::exec() : 0;
    app.ExitInstance();
    return status;
}
