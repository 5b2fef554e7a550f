#pragma once
// Opening a file that came from outside: only a regular file (links are
// followed) of at most a reader's own size limit is opened, a FIFO or device
// never blocks the program, and running out of memory is a result, not an
// exception. Every reader of a user's file goes through here, so that a
// folder, a pipe or a huge file gets the reader's message and the program
// goes on.

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

enum class InputFileError {
    None,
    CannotOpen,  // missing, unreadable, or the open failed
    NotRegular,  // a folder, a FIFO, a device or a socket
    TooLarge,    // larger than the reader's limit
    OutOfMemory, // the bytes could not be held
    ReadFailed,  // the system reported an error while reading
};

// An open regular file; closes itself.
class CInputFile
{
public:
    CInputFile() = default;
    ~CInputFile();
    CInputFile(CInputFile&& other) noexcept;
    CInputFile& operator=(CInputFile&& other) noexcept;
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // Opens `path` for reading when it names a regular file of at most
    // `limit` bytes. The descriptor is in blocking mode once this succeeds.
    InputFileError Open(const std::string& path, std::uint64_t limit);

    int Descriptor() const { return m_nFd; }
    std::uint64_t Size() const { return m_nSize; }
    // Gives up the descriptor to a library that closes it itself.
    int Release();

    // Reads the whole file (the size found by Open; a file that shrank since
    // gives fewer bytes, one that grew is cut there).
    InputFileError ReadAll(std::vector<std::uint8_t>& bytes);

private:
    int m_nFd = -1;
    std::uint64_t m_nSize = 0;
};

// Opens and reads `path` whole, as CInputFile::Open and ReadAll.
InputFileError ReadInputFile(const std::string& path, std::uint64_t limit,
                             std::vector<std::uint8_t>& bytes);

// A short English reason for a refusal, for logs and message details.
const char* InputFileErrorText(InputFileError error);

} // namespace platform
