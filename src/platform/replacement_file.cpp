#include "replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

std::string reason()
{
    return std::strerror(errno);
}

} // namespace

CReplacementFile::CReplacementFile(std::string target) : m_strTarget(std::move(target)) {}

CReplacementFile::~CReplacementFile()
{
    if (!m_strTemp.empty() && !m_bCommitted)
        ::unlink(m_strTemp.c_str());
}

bool CReplacementFile::Create(std::string* error)
{
    const std::size_t slash = m_strTarget.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : m_strTarget.substr(0, slash + 1);
    const std::string name =
        slash == std::string::npos ? m_strTarget : m_strTarget.substr(slash + 1);
    static unsigned s_nCounter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(++s_nCounter) + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_strTemp = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    *error = reason();
    return false;
}

bool CReplacementFile::Commit(std::string* error)
{
    const int fd = ::open(m_strTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        *error = reason();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    struct stat existing {
    };
    if (::stat(m_strTarget.c_str(), &existing) == 0)
        ::chmod(m_strTemp.c_str(), existing.st_mode & 07777);
    if (std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        *error = reason();
        return false;
    }
    m_bCommitted = true;
    return true;
}

bool CReplacementFile::Write(std::string_view bytes, std::string* error)
{
    const int fd = ::open(m_strTemp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        *error = reason();
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = written < 0 ? reason() : std::string(std::strerror(EIO));
            ::close(fd);
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        *error = reason();
        return false;
    }
    return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* error)
{
    CReplacementFile file(path);
    return file.Create(error) && file.Write(bytes, error) && file.Commit(error);
}

} // namespace platform
