#pragma once
// What every fuzz target shares: the process's services installed once, with
// a message box that answers every question with its first button without
// showing anything, and the input as a file where a reader takes a path.

#include <cstddef>
#include <cstdint>
#include <string>

// Installs the process's services on the first call; later calls do nothing.
void PrepareFuzzing();

// The bytes as a file in memory, named by a path that the readers open as a
// regular file; gone with the object.
class CMemoryInput
{
public:
    CMemoryInput(const std::uint8_t* data, std::size_t size);
    ~CMemoryInput();
    CMemoryInput(const CMemoryInput&) = delete;
    CMemoryInput& operator=(const CMemoryInput&) = delete;

    // Empty when the file could not be made.
    const std::string& Path() const { return m_strPath; }

private:
    int m_nFd = -1;
    std::string m_strPath;
};
