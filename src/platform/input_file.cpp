#include "input_file.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform
{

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

InputFileError CInputFile::ReadAll(std::vector<std::uint8_t>& bytes)
{
    if (m_nFd < 0)
        return InputFileError::CannotOpen;
    try {
        bytes.assign(static_cast<std::size_t>(m_nSize), 0);
    } catch (const std::bad_alloc&) {
        bytes = {};
        return InputFileError::OutOfMemory;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(m_nFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return InputFileError::ReadFailed;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return InputFileError::None;
}

InputFileError ReadInputFile(const std::string& path, std::uint64_t limit,
                             std::vector<std::uint8_t>& bytes)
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
