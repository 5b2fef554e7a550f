#include "stave_files.h"

#include "locked_node.h"
#include "memory_stave_files.h"
#include "stave_block.h"
#include "stave_cursors.h"
#include "stave_walk.h"

#include <cstring>

namespace
{

// The installed store, or the in-memory one.
IStaveFileStore& staveFiles()
{
    return *StaveFileStoreSlot().Get();
}

// Puts a store's name into a 260-character buffer; 0 for none or too long.
int keepName(const std::string& saved, char* name)
{
    if (saved.empty() || saved.size() >= kPathLength)
        return 0;
    std::memcpy(name, saved.c_str(), saved.size() + 1);
    return 1;
}

int blockSizeAt(const std::uint8_t* block)
{
    std::uint16_t size;
    std::memcpy(&size, block + offsetof(StaveHeader, m_nSize), 2);
    return size;
}

// The stave blocks of a version in tree order, locked while this lives so
// that the store reads them where they are, without a copy.
class LockedStaveBlocks
{
public:
    explicit LockedStaveBlocks(ScoreContext& context)
    {
        ForEachStaveHandle(context, [this](HBLOCK stave) {
            const auto* block = static_cast<const std::uint8_t*>(platform::BlockLock(stave));
            if (block == nullptr)
                return;
            m_handles.push_back(stave);
            m_blocks.emplace_back(block, static_cast<std::size_t>(blockSizeAt(block)));
        });
    }
    ~LockedStaveBlocks()
    {
        for (HBLOCK stave : m_handles)
            platform::BlockUnlock(stave);
    }
    LockedStaveBlocks(const LockedStaveBlocks&) = delete;
    LockedStaveBlocks& operator=(const LockedStaveBlocks&) = delete;

    std::span<const StaveBytes> Blocks() const { return m_blocks; }

private:
    std::vector<HBLOCK> m_handles;
    std::vector<StaveBytes> m_blocks;
};

// Splits a snapshot's parts into `count` whole stave blocks; false when the
// bytes do not hold exactly that many blocks of a possible size, none of
// them running past the end of its part.
bool splitIntoBlocks(std::span<const StaveBytes> parts, std::size_t count,
                     std::vector<StaveBytes>& blocks)
{
    blocks.reserve(count);
    for (const StaveBytes part : parts) {
        for (std::size_t at = 0; at < part.size();) {
            if (blocks.size() == count ||
                part.size() - at < static_cast<std::size_t>(kMinStaveBlockSize))
                return false;
            const int size = blockSizeAt(part.data() + at);
            if (size < kMinStaveBlockSize || size > kMaxStaveSize ||
                part.size() - at < static_cast<std::size_t>(size))
                return false;
            blocks.push_back(part.subspan(at, static_cast<std::size_t>(size)));
            at += static_cast<std::size_t>(size);
        }
    }
    return blocks.size() == count;
}

// Writes a saved block over a stave, sized as the saved one. Equal bytes are
// left as they are: most staves of a version step are the ones of the
// version beside it.
bool writeStave(HBLOCK stave, StaveBytes saved)
{
    const bool sameSize = platform::BlockSize(stave) == saved.size();
    if (!sameSize && !ResizeSelectedStave(stave, static_cast<int>(saved.size())))
        return false;
    WithLockedNode<std::uint8_t>(stave, [&](std::uint8_t& block) {
        if (!sameSize || std::memcmp(&block, saved.data(), saved.size()) != 0)
            std::memcpy(&block, saved.data(), saved.size());
    });
    return true;
}

} // namespace

std::string IStaveFileStore::SaveBlocks(std::span<const StaveBytes> blocks)
{
    std::size_t total = 0;
    for (const StaveBytes block : blocks)
        total += block.size();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(total);
    for (const StaveBytes block : blocks)
        bytes.insert(bytes.end(), block.begin(), block.end());
    return Save(std::move(bytes));
}

bool IStaveFileStore::ReadBlocks(const std::string& name, const StaveBytesReader& read)
{
    std::vector<std::uint8_t> bytes;
    if (!Load(name, bytes))
        return false;
    const StaveBytes whole(bytes);
    return read(std::span(&whole, 1));
}

platform::CServiceSlot<IStaveFileStore*>& StaveFileStoreSlot()
{
    static CMemoryStaveFiles memoryFiles;
    static platform::CServiceSlot<IStaveFileStore*> slot(&memoryFiles);
    return slot;
}

IStaveFileStore* SetStaveFileStore(IStaveFileStore* store)
{
    return StaveFileStoreSlot().Set(store);
}

int SaveStavesOfContext(ScoreContext* context, char* name)
{
    name[0] = '\0';
    if (context == nullptr)
        return 0;
    const LockedStaveBlocks staves(*context);
    return keepName(staveFiles().SaveBlocks(staves.Blocks()), name);
}

int LoadStavesOfContext(ScoreContext* context, const char* name)
{
    if (context == nullptr || name == nullptr)
        return 0;
    std::vector<HBLOCK> staves;
    ForEachStaveHandle(*context, [&staves](HBLOCK stave) { staves.push_back(stave); });
    const bool loaded = staveFiles().ReadBlocks(name, [&](std::span<const StaveBytes> parts) {
        // The whole snapshot is checked before the first stave is written.
        std::vector<StaveBytes> blocks;
        if (!splitIntoBlocks(parts, staves.size(), blocks))
            return false;
        for (std::size_t i = 0; i < staves.size(); ++i)
            if (!writeStave(staves[i], blocks[i]))
                return false;
        return true;
    });
    return loaded ? 1 : 0;
}

void DeleteStaveFile(char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    staveFiles().Remove(name);
    name[0] = '\0';
}
