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
#include <utility>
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

// A file the store wrote and the bytes it holds; removed from the folder when
// the store lets go of it.
class CStaveTempFiles::CSnapshotFile
{
public:
    explicit CSnapshotFile(std::string path) : m_strPath(std::move(path)) {}
    ~CSnapshotFile() { ::unlink(m_strPath.c_str()); }
    CSnapshotFile(const CSnapshotFile&) = delete;
    CSnapshotFile& operator=(const CSnapshotFile&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::uint64_t Size() const { return m_nSize; }
    void SetSize(std::uint64_t size) { m_nSize = size; }
    // Whether the file waits, under a name no snapshot had, to be written
    // over.
    bool IsSpare() const { return m_bSpare; }
    void SetSpare(bool spare) { m_bSpare = spare; }
    // Moves the file to `path`; false, with nothing changed, when it cannot.
    bool MoveTo(std::string path)
    {
        if (::rename(m_strPath.c_str(), path.c_str()) != 0)
            return false;
        m_strPath = std::move(path);
        return true;
    }

private:
    std::string m_strPath;
    std::uint64_t m_nSize = 0;
    bool m_bSpare = false;
};

CStaveTempFiles::~CStaveTempFiles() = default;

std::string CStaveTempFiles::Save(std::vector<std::uint8_t> bytes)
{
    const StaveBytes whole(bytes);
    return SaveBlocks(std::span(&whole, 1));
}

std::string CStaveTempFiles::SaveBlocks(std::span<const StaveBytes> blocks)
{
    return saveOver(blocks, nullptr, {});
}

std::string CStaveTempFiles::SaveBlocksOver(std::span<const StaveBytes> blocks,
                                            const std::string& basis,
                                            const std::vector<bool>& unchanged)
{
    const auto it = m_snapshots.find(basis);
    if (it == m_snapshots.end() || it->second.pieces.size() != blocks.size())
        return saveOver(blocks, nullptr, {});
    const Pieces& from = it->second.pieces;
    // A block is taken from the basis only when it is as long as the one
    // the basis holds there.
    std::vector<bool> write(blocks.size(), true);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        write[i] = i >= unchanged.size() || !unchanged[i] || from[i].nSize != blocks[i].size();
    return saveOver(blocks, &from, write);
}

std::shared_ptr<CStaveTempFiles::CSnapshotFile> CStaveTempFiles::openFile(int& fd)
{
    // A file no snapshot reads from any more is written over: its pages
    // are there already, where a new file takes new ones and the file let
    // go gives its own back.
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->use_count() != 1)
            continue;
        std::shared_ptr<CSnapshotFile> spare = *it;
        fd = ::open(spare->Path().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return spare;
        m_files.erase(it);
        break;
    }
    std::string path;
    fd = makeFile(path);
    if (fd < 0)
        return nullptr;
    return m_files.emplace_back(std::make_shared<CSnapshotFile>(std::move(path)));
}

void CStaveTempFiles::settleUnusedFiles()
{
    std::size_t spares = 0;
    std::erase_if(m_files, [this, &spares](const std::shared_ptr<CSnapshotFile>& file) {
        if (file.use_count() != 1)
            return false;
        // A name a snapshot had is gone with it: the file waits under one
        // of its own.
        if (spares == kSpareFiles || (!file->IsSpare() && !keepAsSpare(*file)))
            return true;
        ++spares;
        return false;
    });
}

bool CStaveTempFiles::keepAsSpare(CSnapshotFile& file) const
{
    std::string path;
    const int fd = makeFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    if (!file.MoveTo(path)) {
        ::unlink(path.c_str());
        return false;
    }
    file.SetSpare(true);
    return true;
}

std::string CStaveTempFiles::saveOver(std::span<const StaveBytes> blocks, const Pieces* basis,
                                      const std::vector<bool>& write)
{
    int fd = -1;
    const std::shared_ptr<CSnapshotFile> file = openFile(fd);
    if (file == nullptr)
        return {};
    std::vector<StaveBytes> written;
    written.reserve(basis == nullptr ? blocks.size() : 0);
    Pieces pieces;
    pieces.reserve(blocks.size());
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (basis != nullptr && !write[i]) {
            pieces.push_back((*basis)[i]);
            continue;
        }
        written.push_back(blocks[i]);
        pieces.push_back({file, size, blocks[i].size()});
        size += blocks[i].size();
    }
    // A file written over keeps no bytes beyond the new ones.
    const bool ok = writeAllBlocks(fd, written) &&
                    (file->Size() <= size || ::ftruncate(fd, static_cast<off_t>(size)) == 0);
    if (::close(fd) != 0 || !ok) {
        pieces.clear();
        std::erase(m_files, file);
        return {};
    }
    file->SetSize(size);
    file->SetSpare(false);
    std::string name = file->Path();
    m_snapshots[name] = {file, std::move(pieces)};
    return name;
}

bool CStaveTempFiles::readPieces(const Pieces& pieces, std::vector<std::uint8_t>& bytes) const
{
    std::size_t total = 0;
    for (const Piece& piece : pieces)
        total += piece.nSize;
    bytes.resize(total);
    // Each file once, checked to be the regular file of the size written:
    // one cut short or grown since holds no snapshot of ours.
    std::map<const CSnapshotFile*, int> opened;
    const auto descriptorOf = [&opened](const CSnapshotFile& file) {
        const auto it = opened.find(&file);
        if (it != opened.end())
            return it->second;
        int fd = ::open(file.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {
        };
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
                        static_cast<std::uint64_t>(info.st_size) != file.Size())) {
            ::close(fd);
            fd = -1;
        }
        opened.emplace(&file, fd);
        return fd;
    };
    bool ok = true;
    std::size_t at = 0;
    for (std::size_t first = 0; ok && first < pieces.size();) {
        // A run of pieces one after another in one file is read at once.
        std::size_t end = first + 1;
        std::size_t length = pieces[first].nSize;
        while (end < pieces.size() && pieces[end].pFile == pieces[first].pFile &&
               pieces[end].nOffset == pieces[first].nOffset + length) {
            length += pieces[end].nSize;
            ++end;
        }
        const int fd = descriptorOf(*pieces[first].pFile);
        ok = fd >= 0;
        for (std::size_t done = 0; ok && done < length;) {
            const ssize_t n = ::pread(fd, bytes.data() + at + done, length - done,
                                      static_cast<off_t>(pieces[first].nOffset + done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? static_cast<std::size_t>(n) : 0;
        }
        at += length;
        first = end;
    }
    for (const auto& [file, fd] : opened)
        if (fd >= 0)
            ::close(fd);
    return ok;
}

bool CStaveTempFiles::Load(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    if (const auto it = m_snapshots.find(name); it != m_snapshots.end())
        return readPieces(it->second.pieces, bytes);
    // A file the store holds under a name it has let go of holds only part
    // of that snapshot.
    const bool held = std::ranges::any_of(
        m_files, [&name](const std::shared_ptr<CSnapshotFile>& file) { return file->Path() == name; });
    if (held || !isOurs(name))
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
    if (const auto it = m_snapshots.find(name); it != m_snapshots.end()) {
        m_snapshots.erase(it);
        settleUnusedFiles();
        return;
    }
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
