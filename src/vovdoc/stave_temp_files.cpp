#include "vovdoc/stave_temp_files.h"

#include "platform/message_box.h"
#include "store/score_tree.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kPrefix = "OVU";
constexpr const char* kSuffix = ".TMP";
// More left-over files than this at start-up are worth a notice.
constexpr int kQuietStaleFiles = 16;

bool isSnapshotName(const std::string& name)
{
    const std::size_t prefix = std::strlen(kPrefix);
    const std::size_t suffix = std::strlen(kSuffix);
    return name.size() >= prefix + suffix && name.compare(0, prefix, kPrefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kSuffix) == 0;
}

// Writes the blocks one after another, many to a call; false when the file
// takes less than all of them.
bool writeAllBlocks(int fd, std::span<const StaveBytes> blocks)
{
    std::vector<iovec> pending;
    pending.reserve(blocks.size());
    for (const StaveBytes block : blocks)
        if (!block.empty())
            pending.push_back({const_cast<std::uint8_t*>(block.data()), block.size()});
    for (std::size_t first = 0; first < pending.size();) {
        const auto count = static_cast<int>(std::min<std::size_t>(pending.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd, pending.data() + first, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Steps past what was written, into the block it ended in.
        auto written = static_cast<std::size_t>(n);
        while (first < pending.size() && written >= pending[first].iov_len)
            written -= pending[first++].iov_len;
        if (written > 0) {
            pending[first].iov_base = static_cast<std::uint8_t*>(pending[first].iov_base) + written;
            pending[first].iov_len -= written;
        }
    }
    return true;
}

} // namespace

std::string PrivateTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
    const std::string folder =
        (std::filesystem::path(base) / ("orvanta-" + std::to_string(::getuid()))).string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {
    };
    // lstat: a symbolic link planted in a shared folder must not redirect us.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

CStaveTempFiles::CStaveTempFiles(std::string folder)
    : m_strFolder(folder.empty() ? PrivateTempFolder() : std::move(folder))
{
}

bool CStaveTempFiles::isOurs(const std::string& name) const
{
    if (m_strFolder.empty() || name.empty())
        return false;
    const std::filesystem::path path(name);
    return path.parent_path() == std::filesystem::path(m_strFolder) &&
           isSnapshotName(path.filename().string());
}

int CStaveTempFiles::makeFile(std::string& path) const
{
    if (m_strFolder.empty())
        return -1;
    path = (std::filesystem::path(m_strFolder) / "OVUXXXXXX.TMP").string();
    if (path.size() >= static_cast<std::size_t>(kPathLength))
        return -1;
    return ::mkstemps(path.data(), static_cast<int>(std::strlen(kSuffix)));
}

std::string CStaveTempFiles::Save(std::vector<std::uint8_t> bytes)
{
    const StaveBytes whole(bytes);
    return SaveBlocks(std::span(&whole, 1));
}

std::string CStaveTempFiles::SaveBlocks(std::span<const StaveBytes> blocks)
{
    std::string path;
    const int fd = makeFile(path);
    if (fd < 0)
        return {};
    const bool ok = writeAllBlocks(fd, blocks);
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

bool CStaveTempFiles::Load(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    if (!isOurs(name))
        return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info {
    };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.assign(static_cast<std::size_t>(info.st_size), 0);
        std::size_t at = 0;
        while (ok && at < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                at += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

void CStaveTempFiles::Remove(const std::string& name)
{
    if (isOurs(name))
        ::unlink(name.c_str());
}

int DeleteStaleUndoFiles(const std::string& folder)
{
    if (folder.empty())
        return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isSnapshotName(name))
            continue;
        const std::string path = (std::filesystem::path(folder) / name).string();
        struct stat info {
        };
        // A file that cannot be removed stays; the rest are still cleaned.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int RemoveStaleUndoFilesAtStartup(const std::string& folder)
{
    const int removed = DeleteStaleUndoFiles(folder);
    if (removed > kQuietStaleFiles)
        platform::ShowMessage(IDS_VOV_UNDO_FILES_REMOVED, 0, platform::MsgButtons::Ok,
                              platform::MsgIcon::Information);
    return removed;
}
