/*
 * Makes the NIFF case files by running a Python script once, when a path in their folder is first
 * asked for, and lets tests read files and add their own; the folder is kept until the program
 * ends.
 */
#include "niff_import_files.h"

#include "niff_test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace
{

const CTempFolder& casesFolder()
{
    static const std::unique_ptr<CTempFolder> folder = [] {
        auto made = std::make_unique<CTempFolder>();
        const std::string command = std::string(ORVANTA_PYTHON) + " '" + ORVANTA_IMPORT_CASES +
                                    "' '" + made->Path("") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return made;
    }();
    return *folder;
}

} // namespace

std::string ImportCase(const std::string& name)
{
    return casesFolder().Path(name + ".nif");
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WriteCase(const std::string& name, const std::string& bytes)
{
    const std::string path = casesFolder().Path(name + ".nif");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}
