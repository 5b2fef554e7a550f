#include "stave_files.h"

#include "locked_node.h"
#include "memory_stave_files.h"
#include "platform/block_write_stamps.h"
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

// A stave as the snapshot saved or read last left it: its block, the
// block's write stamp then (0 when it was held for writing) and its size.
struct StampedStave {
    HBLOCK hStave = 0;
    std::uint64_t nStamp = 0;
    std::size_t nSize = 0;
};

// A snapshot saved or read, the store holding it and its staves.
struct SnapshotBasis {
    const IStaveFileStore* pStore = nullptr;
    std::string strName;
    std::vector<StampedStave> staves;
};

// The snapshots saved or read last, the latest first: it is the basis of the
// next save, and a load gives each stave it writes back the stamp the
// snapshot took it with. An Undo reads back the snapshot saved before the
// one its step saved last, and a Redo that one.
constexpr std::size_t kRememberedSnapshots = 4;

std::vector<SnapshotBasis>& recentSnapshots()
{
    static std::vector<SnapshotBasis> recent;
    return recent;
}

// The latest snapshot `store` holds, null when the latest is another store's.
const SnapshotBasis* lastSnapshotOf(const IStaveFileStore& store)
{
    const std::vector<SnapshotBasis>& recent = recentSnapshots();
    return !recent.empty() && recent.front().pStore == &store ? &recent.front() : nullptr;
}

const SnapshotBasis* findSnapshot(const IStaveFileStore& store, const std::string& name)
{
    for (const SnapshotBasis& snapshot : recentSnapshots())
        if (snapshot.pStore == &store && snapshot.strName == name)
            return &snapshot;
    return nullptr;
}

void forgetSnapshot(const IStaveFileStore& store, const std::string& name)
{
    std::erase_if(recentSnapshots(), [&](const SnapshotBasis& snapshot) {
        return snapshot.pStore == &store && snapshot.strName == name;
    });
}

// Makes the snapshot the latest.
void rememberSnapshot(SnapshotBasis snapshot)
{
    forgetSnapshot(*snapshot.pStore, snapshot.strName);
    std::vector<SnapshotBasis>& recent = recentSnapshots();
    if (recent.size() == kRememberedSnapshots)
        recent.pop_back();
    recent.insert(recent.begin(), std::move(snapshot));
}

// The stamp the snapshot took the stave at `place` with, when it took that
// very block, as many bytes long as it holds now; 0 otherwise.
std::uint64_t savedStamp(const SnapshotBasis* snapshot, std::size_t place, HBLOCK stave,
                         std::size_t size)
{
    if (snapshot == nullptr || place >= snapshot->staves.size())
        return 0;
    const StampedStave& saved = snapshot->staves[place];
    return saved.hStave == stave && saved.nSize == size ? saved.nStamp : 0;
}

// The stave blocks of a version in tree order, locked for reading while this
// lives so that the store reads them where they are, without a copy. A block
// whose write stamp is still the one the basis took it with is flagged
// unchanged and is not read here at all.
class LockedStaveBlocks
{
public:
    LockedStaveBlocks(ScoreContext& context, const SnapshotBasis& basis)
    {
        // Most versions have as many staves as the one the basis was taken of.
        m_staves.reserve(basis.staves.size());
        m_blocks.reserve(basis.staves.size());
        m_unchanged.reserve(basis.staves.size());
        ForEachStaveHandle(context, [&](HBLOCK stave) {
            const auto* block = static_cast<const std::uint8_t*>(platform::BlockLockRead(stave));
            if (block == nullptr)
                return;
            const std::size_t place = m_staves.size();
            const std::uint64_t stamp = platform::BlockWriteStamp(stave);
            const bool unchanged = place < basis.staves.size() &&
                                   basis.staves[place].hStave == stave && stamp != 0 &&
                                   basis.staves[place].nStamp == stamp;
            // Debug builds hand over the size the block holds, so that the
            // store checks an unchanged block whole.
#ifdef NDEBUG
            const std::size_t size = unchanged ? basis.staves[place].nSize
                                               : static_cast<std::size_t>(blockSizeAt(block));
#else
            const auto size = static_cast<std::size_t>(blockSizeAt(block));
#endif
            m_staves.push_back({stave, stamp, size});
            m_blocks.emplace_back(block, size);
            m_unchanged.push_back(unchanged);
        });
    }
    ~LockedStaveBlocks()
    {
        for (const StampedStave& stave : m_staves)
            platform::BlockUnlockRead(stave.hStave);
    }
    LockedStaveBlocks(const LockedStaveBlocks&) = delete;
    LockedStaveBlocks& operator=(const LockedStaveBlocks&) = delete;

    std::span<const StaveBytes> Blocks() const { return m_blocks; }
    const std::vector<bool>& Unchanged() const { return m_unchanged; }
    const std::vector<StampedStave>& Staves() const { return m_staves; }

private:
    std::vector<StampedStave> m_staves;
    std::vector<StaveBytes> m_blocks;
    std::vector<bool> m_unchanged;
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

// Whether the stave's block already holds the saved bytes, read without
// counting as a write.
bool holdsBytes(HBLOCK stave, StaveBytes saved)
{
    if (platform::BlockSize(stave) != saved.size())
        return false;
    const void* block = platform::BlockLockRead(stave);
    const bool same = block != nullptr && std::memcmp(block, saved.data(), saved.size()) == 0;
    platform::BlockUnlockRead(stave);
    return same;
}

// Writes a saved block over a stave, sized as the saved one. Equal bytes are
// left as they are, unstamped: most staves of a version step are the ones of
// the version beside it, and the next snapshot need not read them again.
// Bytes written get back `stamp`, the one the stave had when the snapshot
// took them (0 for none): a measure numbering that walked the stave then
// need not walk it again after an Undo.
bool writeStave(HBLOCK stave, StaveBytes saved, std::uint64_t stamp)
{
    if (holdsBytes(stave, saved))
        return true;
    if (platform::BlockSize(stave) != saved.size() &&
        !ResizeSelectedStave(stave, static_cast<int>(saved.size())))
        return false;
    WithLockedNode<std::uint8_t>(
        stave, [&](std::uint8_t& block) { std::memcpy(&block, saved.data(), saved.size()); });
    if (stamp != 0)
        platform::BlockRestoreWriteStamp(stave, stamp);
    return true;
}

} // namespace

std::string IStaveFileStore::SaveBlocksOver(std::span<const StaveBytes> blocks, const std::string&,
                                            const std::vector<bool>&)
{
    return SaveBlocks(blocks);
}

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
    // Another store may come at the same address and give out the same names.
    recentSnapshots().clear();
    return StaveFileStoreSlot().Set(store);
}

int SaveStavesOfContext(ScoreContext* context, char* name)
{
    name[0] = '\0';
    if (context == nullptr)
        return 0;
    IStaveFileStore& store = staveFiles();
    // A basis another store holds is none.
    const SnapshotBasis none;
    const SnapshotBasis* last = lastSnapshotOf(store);
    const SnapshotBasis& basis = last != nullptr ? *last : none;
    const LockedStaveBlocks staves(*context, basis);
    const std::string saved =
        store.SaveBlocksOver(staves.Blocks(), basis.strName, staves.Unchanged());
    if (keepName(saved, name) == 0)
        return 0;
    rememberSnapshot({&store, saved, staves.Staves()});
    return 1;
}

int LoadStavesOfContext(ScoreContext* context, const char* name)
{
    if (context == nullptr || name == nullptr)
        return 0;
    std::vector<HBLOCK> staves;
    ForEachStaveHandle(*context, [&staves](HBLOCK stave) { staves.push_back(stave); });
    IStaveFileStore& store = staveFiles();
    const SnapshotBasis* stamped = findSnapshot(store, name);
    std::vector<StampedStave> written;
    const bool loaded = store.ReadBlocks(name, [&](std::span<const StaveBytes> parts) {
        // The whole snapshot is checked before the first stave is written.
        std::vector<StaveBytes> blocks;
        if (!splitIntoBlocks(parts, staves.size(), blocks))
            return false;
        written.reserve(staves.size());
        for (std::size_t i = 0; i < staves.size(); ++i) {
            if (!writeStave(staves[i], blocks[i],
                            savedStamp(stamped, i, staves[i], blocks[i].size())))
                return false;
            written.push_back({staves[i], platform::BlockWriteStamp(staves[i]), blocks[i].size()});
        }
        return true;
    });
    // A read that stopped half way leaves no snapshot the staves are known
    // to hold.
    if (loaded)
        rememberSnapshot({&store, name, std::move(written)});
    else
        recentSnapshots().clear();
    return loaded ? 1 : 0;
}

void DeleteStaveFile(char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    IStaveFileStore& store = staveFiles();
    forgetSnapshot(store, name);
    store.Remove(name);
    name[0] = '\0';
}
