#include "replacement_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

// As many links as the kernel itself follows in one lookup.
constexpr int kMaxLinkHops = 40;
// The name limit of the common Linux file systems, for a folder whose own
// limit cannot be asked.
constexpr std::size_t kDefaultNameMax = 255;
// Attempts at a temporary name before giving up on a folder full of them.
constexpr int kMaxNameAttempts = 100;

constexpr const char* kReadOnlyReason = "the file is read-only";
constexpr const char* kNotRegularReason = "it is not a regular file";

std::atomic<unsigned> g_nTempCounter{0};

std::string systemReason(int code)
{
    return std::strerror(code);
}

// A file descriptor that closes itself.
class CDescriptor
{
public:
    explicit CDescriptor(int fd) : m_nFd(fd) {}
    ~CDescriptor()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    int Get() const { return m_nFd; }
    // Closes now; false (errno set) when the system reports a failure, which
    // for a written file may be the first news of a full disk.
    bool Close() { return ::close(std::exchange(m_nFd, -1)) == 0; }

private:
    int m_nFd;
};

// Everything up to and including the last '/', or "" for a bare name.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

// Follows `path` link after link to the name of the file it leads to, which
// need not exist yet (a dangling link names the file to create). False, with
// the system's error in `code`, for a loop or an unreadable link.
bool followLinks(std::string path, std::string& resolved, int& code)
{
    std::vector<char> text(PATH_MAX);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {
        };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            // Missing or no link: this is the file. Any other fault of the
            // name is reported by the steps that use it.
            resolved = std::move(path);
            return true;
        }
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
            code = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string target(text.data(), static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : folderOf(path) + target;
    }
    code = ELOOP;
    return false;
}

// Whether the user may not write the existing file `path`. The mode bits
// decide, not what the process could force: root passes every access check,
// yet a file without write bits was made read-only on purpose.
bool isReadOnly(const struct stat& info, const std::string& path)
{
    const uid_t user = ::geteuid();
    if (info.st_uid == user)
        return (info.st_mode & S_IWUSR) == 0;
    if (user == 0)
        return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // Group membership and access lists are the system's to judge.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The most bytes a name may take in `folder`.
std::size_t nameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kDefaultNameMax;
}

// `name` cut to at most `room` bytes, never inside a UTF-8 character.
std::string_view cutToFit(std::string_view name, std::size_t room)
{
    if (name.size() <= room)
        return name;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The temporary name of a replacement of the file `name` made by process
// `pid`: ".NAME.PID-N.tmp", NAME cut so that the whole fits the folder.
std::string temporaryName(std::string_view name, pid_t pid, unsigned counter, std::size_t limit)
{
    // Built by appending: GCC 12 mistakes a string put in front of another
    // for an overlapping copy.
    std::string suffix = ".";
    suffix += std::to_string(pid);
    suffix += '-';
    suffix += std::to_string(counter);
    suffix += ".tmp";
    // One byte for the leading dot that hides the file.
    const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    std::string candidate = ".";
    candidate += cutToFit(name, room);
    candidate += suffix;
    return candidate;
}

// Whether `text` is a non-empty run of decimal digits.
bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made the temporary file `name`, read from its
// ".NAME.PID-N.tmp" form; 0 when the name has another form.
pid_t makerOf(std::string_view name)
{
    constexpr std::string_view kEnd = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(kEnd))
        return 0;
    name.remove_suffix(kEnd.size());
    const std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos)
        return 0;
    const std::string_view numbers = name.substr(dot + 1);
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || !allDigits(numbers.substr(0, dash)) ||
        !allDigits(numbers.substr(dash + 1)) || dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string{numbers.substr(0, dash)}));
}

// The program file a process runs; empty when it cannot be told (the process
// is gone or belongs to another user).
std::string programOf(const std::string& process)
{
    std::vector<char> text(PATH_MAX);
    const ssize_t length =
        ::readlink(("/proc/" + process + "/exe").c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
        return {};
    return {text.data(), static_cast<std::size_t>(length)};
}

// Whether process `pid` is running this program: then its temporary files
// may be in use.
bool isRunningInstance(pid_t pid)
{
    if (pid == ::getpid())
        return true;
    const std::string program = programOf(std::to_string(pid));
    return !program.empty() && program == programOf("self");
}

} // namespace

void RemoveStaleTemporaryFiles(const std::string& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                  &::closedir);
    if (!dir)
        return;
    const int folderFd = ::dirfd(dir.get());
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir.get())) {
        const pid_t maker = makerOf(entry->d_name);
        if (maker <= 0 || isRunningInstance(maker))
            continue;
        struct stat info {
        };
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != user)
            continue;
        ::unlinkat(folderFd, entry->d_name, 0);
    }
}

CReplacementFile::CReplacementFile(std::string target) : m_strTarget(std::move(target)) {}

CReplacementFile::~CReplacementFile()
{
    if (!m_strTemp.empty() && !m_bCommitted)
        ::unlink(m_strTemp.c_str());
}

bool CReplacementFile::fail(ReplaceError kind, std::string reason, std::string* error)
{
    m_eError = kind;
    if (error != nullptr)
        *error = std::move(reason);
    return false;
}

bool CReplacementFile::Create(std::string* error)
{
    int code = 0;
    if (!followLinks(m_strTarget, m_strResolved, code))
        return fail(ReplaceError::CannotCreate, systemReason(code), error);

    struct stat existing {
    };
    if (::stat(m_strResolved.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return fail(ReplaceError::NotRegular, kNotRegularReason, error);
        if (isReadOnly(existing, m_strResolved))
            return fail(ReplaceError::ReadOnly, kReadOnlyReason, error);
        m_nMode = static_cast<int>(existing.st_mode & 07777);
    } else if (errno != ENOENT) {
        return fail(ReplaceError::CannotCreate, systemReason(errno), error);
    }

    const std::string folder = folderOf(m_strResolved);
    const std::string_view name = std::string_view{m_strResolved}.substr(folder.size());
    const std::size_t limit = nameLimit(folder);
    RemoveStaleTemporaryFiles(folder);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string candidate =
            folder + temporaryName(name, ::getpid(), ++g_nTempCounter, limit);
        CDescriptor fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.IsOpen()) {
            if (errno == EEXIST)
                continue;
            break;
        }
        m_strTemp = candidate;
        // The new file never allows more than the old one while it is written.
        if (m_nMode >= 0 && ::fchmod(fd.Get(), static_cast<mode_t>(m_nMode)) != 0)
            return fail(ReplaceError::CannotCreate, systemReason(errno), error);
        return true;
    }
    return fail(ReplaceError::CannotCreate, systemReason(errno), error);
}

bool CReplacementFile::Write(std::string_view bytes, std::string* error)
{
    CDescriptor fd(::open(m_strTemp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd.IsOpen())
        return fail(ReplaceError::WriteFailed, systemReason(errno), error);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.Get(), data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(ReplaceError::WriteFailed, systemReason(written < 0 ? errno : EIO), error);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (!fd.Close())
        return fail(ReplaceError::WriteFailed, systemReason(errno), error);
    return true;
}

bool CReplacementFile::Commit(std::string* error)
{
    CDescriptor fd(::open(m_strTemp.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen() || ::fsync(fd.Get()) != 0)
        return fail(ReplaceError::WriteFailed, systemReason(errno), error);
    // Given again: a writer that made the temporary file anew under its name
    // (as some libraries do) dropped the mode Create gave it.
    if (m_nMode >= 0 && ::fchmod(fd.Get(), static_cast<mode_t>(m_nMode)) != 0)
        return fail(ReplaceError::WriteFailed, systemReason(errno), error);
    if (!fd.Close())
        return fail(ReplaceError::WriteFailed, systemReason(errno), error);
    if (std::rename(m_strTemp.c_str(), m_strResolved.c_str()) != 0)
        return fail(ReplaceError::RenameFailed, systemReason(errno), error);
    m_bCommitted = true;
    return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* error)
{
    CReplacementFile file(path);
    return file.Create(error) && file.Write(bytes, error) && file.Commit(error);
}

} // namespace platform
