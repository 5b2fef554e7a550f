#pragma once
// Opening a file that came from outside: only a regular file (links are
// followed) of at most a reader's own size limit is opened, a FIFO or device
// never blocks the program, and running out of memory is a result, not an
// exception. Every reader of a user's file goes through here, so that a
// folder, a pipe or a huge file gets the reader's message and the program
// goes on.

#include "platform/heap_pages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

// The bytes of a file read whole. Unlike a vector's, the storage is not
// zero-filled before the read writes every byte of it: for a file of many
// megabytes that would touch each page twice. A file of kHugeFileBytes or
// more is read into whole huge pages mapped on a huge-page boundary, so
// that the read costs a page fault every 2 MB rather than every 4 kB (the
// heap would map such a block of its own anyway; backing it by huge pages is
// advice only, and without them the memory is backed as any other); a tail
// that fills less than kHugeFileBytes of its huge page is held in small
// pages instead, as a file of that size would be. A file of
// kMappedFileBytes up to kHugeFileBytes is read into pages the system maps
// all at once with the mapping, so that the read does not stop at a page
// fault on every 4 kB it copies.
class CFileBytes
{
public:
    static constexpr std::size_t kHugePageBytes = platform::kHugePageBytes;
    // The size from which a file is read into huge pages: half a huge page,
    // from where clearing one costs less than faulting in the small pages
    // the file would fill.
    static constexpr std::size_t kHugeFileBytes = kHugePageBytes / 2;
    // The size from which a file is read into pages mapped at once: 16
    // pages. Smaller files come from the heap, most of them from pages it
    // holds already.
    static constexpr std::size_t kMappedFileBytes = std::size_t{64} << 10;

    CFileBytes() = default;

    const std::uint8_t* data() const { return m_pBytes.get(); }
    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + m_nSize; }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    operator std::span<const std::uint8_t>() const { return {data(), m_nSize}; }

    // The bytes before `offset` are not to be read again: the whole pages
    // they fill go back to the system, so that a reader that has walked
    // through a large file holds only what is still ahead of it. Those
    // bytes read as zeros afterwards. A small file, read into the heap,
    // keeps its memory.
    void GiveBackBefore(std::size_t offset);

private:
    friend class CInputFile;
    // Gives the storage back: unmaps what was mapped, deletes the rest.
    struct Release {
        Release() noexcept : nMappedBytes(0) {}
        explicit Release(std::size_t mapped) noexcept : nMappedBytes(mapped) {}
        void operator()(std::uint8_t* bytes) const;
        std::size_t nMappedBytes;
    };
    // Storage for `bytes` bytes (at least one), not filled; null when memory
    // runs out.
    static std::unique_ptr<std::uint8_t, Release> Allocate(std::size_t bytes);

    std::unique_ptr<std::uint8_t, Release> m_pBytes;
    std::size_t m_nSize = 0;
    // The bytes from the start already given back, a whole number of pages.
    std::size_t m_nGivenBack = 0;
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
    InputFileError ReadAll(CFileBytes& bytes);
    // Reads up to `count` bytes at the current position into `destination`;
    // the bytes read (fewer only at the end of the file), or -1 when the
    // system reports an error.
    std::int64_t ReadSome(std::uint8_t* destination, std::size_t count);

private:
    int m_nFd = -1;
    std::uint64_t m_nSize = 0;
};

// Opens and reads `path` whole, as CInputFile::Open and ReadAll.
InputFileError ReadInputFile(const std::string& path, std::uint64_t limit, CFileBytes& bytes);

// A short English reason for a refusal, for logs and message details.
const char* InputFileErrorText(InputFileError error);

} // namespace platform
