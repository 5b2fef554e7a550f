#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

std::size_t pageBytes()
{
    static const auto bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return bytes;
}

// `bytes` rounded up to whole pages.
std::size_t pageRound(std::size_t bytes)
{
    return (bytes + pageBytes() - 1) / pageBytes() * pageBytes();
}

} // namespace

void CFileBytes::Release::operator()(std::uint8_t* bytes) const
{
    if (nMappedBytes != 0)
        ::munmap(bytes, nMappedBytes);
    else
        delete[] bytes;
}

std::unique_ptr<std::uint8_t, CFileBytes::Release> CFileBytes::Allocate(std::size_t bytes)
{
    using Storage = std::unique_ptr<std::uint8_t, Release>;
    if (bytes < kMappedFileBytes)
        return Storage(new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes]);
    if (bytes < kHugeFileBytes) {
        // A 280 kB file read into fresh pages took 68 page faults, a
        // seventh of a whole short process on a virtual machine.
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        return Storage(static_cast<std::uint8_t*>(mapped), Release(bytes));
    }
    // Whole huge pages on a huge-page boundary.
    const std::size_t length = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (length < bytes)
        return nullptr;
    void* mapped = MapHugePageAligned(length);
    if (mapped == nullptr)
        return nullptr;
    Storage storage(static_cast<std::uint8_t*>(mapped), Release(length));
    // A short tail in a huge page of its own would hold up to a megabyte of
    // nothing for as long as the file is held: it takes small pages, mapped
    // at once as a file of its size would be (where the system cannot, the
    // read faults them in).
    const std::size_t tail = bytes % kHugePageBytes;
    if (tail != 0 && tail < kHugeFileBytes) {
        std::uint8_t* last = storage.get() + (bytes - tail);
        ::madvise(last, kHugePageBytes, MADV_NOHUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
        ::madvise(last, pageRound(tail), MADV_POPULATE_WRITE);
#endif
    }
    return storage;
}

void CFileBytes::GiveBackBefore(std::size_t offset)
{
    if (m_pBytes == nullptr || m_pBytes.get_deleter().nMappedBytes == 0)
        return;
    // Only pages the bytes before the offset fill whole.
    const std::size_t end = std::min(offset, m_nSize) / pageBytes() * pageBytes();
    if (end <= m_nGivenBack)
        return;
    ::madvise(m_pBytes.get() + m_nGivenBack, end - m_nGivenBack, MADV_DONTNEED);
    m_nGivenBack = end;
}

CInputFile::~CInputFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

CInputFile::CInputFile(CInputFile&& other) noexcept
    : m_nFd(std::exchange(other.m_nFd, -1)), m_nSize(std::exchange(other.m_nSize, 0))
{
}

CInputFile& CInputFile::operator=(CInputFile&& other) noexcept
{
    if (this != &other) {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = std::exchange(other.m_nFd, -1);
        m_nSize = std::exchange(other.m_nSize, 0);
    }
    return *this;
}

InputFileError CInputFile::Open(const std::string& path, std::uint64_t limit)
{
    *this = CInputFile();
    // Non-blocking, so that opening a FIFO with no writer returns at once;
    // the mode is put back once the file is known to be a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == EISDIR ? InputFileError::NotRegular : InputFileError::CannotOpen;
    struct stat info {
    };
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return InputFileError::CannotOpen;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return InputFileError::NotRegular;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return InputFileError::TooLarge;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return InputFileError::CannotOpen;
    }
    m_nFd = fd;
    m_nSize = static_cast<std::uint64_t>(info.st_size);
    return InputFileError::None;
}

int CInputFile::Release()
{
    m_nSize = 0;
    return std::exchange(m_nFd, -1);
}

std::int64_t CInputFile::ReadSome(std::uint8_t* destination, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_nFd, destination + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

InputFileError CInputFile::ReadAll(CFileBytes& bytes)
{
    bytes = CFileBytes();
    if (m_nFd < 0)
        return InputFileError::CannotOpen;
    const auto size = static_cast<std::size_t>(m_nSize);
    bytes.m_pBytes = CFileBytes::Allocate(size);
    if (bytes.m_pBytes == nullptr)
        return InputFileError::OutOfMemory;
    const std::int64_t done = ReadSome(bytes.m_pBytes.get(), size);
    if (done < 0) {
        bytes = CFileBytes();
        return InputFileError::ReadFailed;
    }
    bytes.m_nSize = static_cast<std::size_t>(done);
    return InputFileError::None;
}

InputFileError ReadInputFile(const std::string& path, std::uint64_t limit, CFileBytes& bytes)
{
    CInputFile file;
    const InputFileError opened = file.Open(path, limit);
    if (opened != InputFileError::None)
        return opened;
    return file.ReadAll(bytes);
}

const char* InputFileErrorText(InputFileError error)
{
    switch (error) {
    case InputFileError::None:
        return "no error";
    case InputFileError::CannotOpen:
        return "the file cannot be opened";
    case InputFileError::NotRegular:
        return "it is not a regular file";
    case InputFileError::TooLarge:
        return "the file is too large";
    case InputFileError::OutOfMemory:
        return "not enough memory";
    case InputFileError::ReadFailed:
        return "the file could not be read";
    }
    return "unknown error";
}

} // namespace platform
