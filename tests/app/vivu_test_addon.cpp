// A CD-writer add-on for the tests: converts the score named by
// VIVU_TEST_INPUT into the MIDI file VIVU_TEST_OUTPUT through the program's
// callback, and writes the callback's result beside the output.

#include "app/cd_writer.h"

#include <cstdlib>
#include <fstream>
#include <string>

extern "C" __attribute__((visibility("default"))) int VIVU_Run(std::uintptr_t /*mainWindow*/,
                                                                CdWriterConvert convert)
{
    const char* input = std::getenv("VIVU_TEST_INPUT");
    const char* output = std::getenv("VIVU_TEST_OUTPUT");
    if (input == nullptr || output == nullptr)
        return 0;
    const int result = convert(input, output);
    std::ofstream(std::string{output} + ".result") << result;
    return result;
}
