#include "memory_stave_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// Names are numbered over every store of the process, so that a name never
// stands for two snapshots: a caller that remembers a basis by its name
// cannot be handed another store's snapshot under it.
unsigned nextNumber()
{
    static unsigned last = 0;
    return ++last;
}

// A block handed over as unchanged since the basis is taken from it unread,
// so a stave written without a lock for writing would come back wrong from
// Undo without a sign. Debug builds compare the two and stop loudly.
void checkUnchanged([[maybe_unused]] std::span<const std::uint8_t> block,
                    [[maybe_unused]] std::span<const std::uint8_t> kept,
                    [[maybe_unused]] std::size_t place)
{
#ifndef NDEBUG
    if (!std::ranges::equal(block, kept)) {
        std::fprintf(stderr,
                     "stave block %zu was written without a lock for writing since the snapshot "
                     "saved or read last: it is not what that snapshot holds\n",
                     place);
        std::abort();
    }
#endif
}

} // namespace

std::string CMemoryStaveFiles::Save(std::vector<std::uint8_t> bytes)
{
    const StaveBytes whole(bytes);
    return SaveBlocks(std::span(&whole, 1));
}

std::string CMemoryStaveFiles::SaveBlocks(std::span<const StaveBytes> blocks)
{
    return SaveBlocksOver(blocks, {}, {});
}

std::string CMemoryStaveFiles::SaveBlocksOver(std::span<const StaveBytes> blocks,
                                              const std::string& basis,
                                              const std::vector<bool>& unchanged)
{
    const Snapshot from = find(basis);
    const Snapshot nearest = this->nearest();
    std::vector<CStaveBlockPool::Block> snapshot;
    snapshot.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const bool fromBasis =
            from != nullptr && i < from->size() && i < unchanged.size() && unchanged[i];
        if (fromBasis)
            checkUnchanged(blocks[i], (*from)[i]->bytes, i);
        if (fromBasis && (*from)[i]->bytes.size() == blocks[i].size())
            snapshot.push_back((*from)[i]);
        else if (nearest != nullptr && i < nearest->size() &&
                 std::ranges::equal(blocks[i], (*nearest)[i]->bytes))
            snapshot.push_back((*nearest)[i]);
        else
            snapshot.push_back(m_pool.Share(blocks[i]));
    }
    return keep(std::make_shared<const std::vector<CStaveBlockPool::Block>>(std::move(snapshot)));
}

bool CMemoryStaveFiles::Load(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return false;
    bytes.clear();
    for (const CStaveBlockPool::Block& block : *it->second.snapshot)
        bytes.insert(bytes.end(), block->bytes.begin(), block->bytes.end());
    return true;
}

bool CMemoryStaveFiles::ReadBlocks(const std::string& name, const StaveBytesReader& read)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return false;
    // The snapshot is held for the call, whatever the reader does to the
    // store meanwhile.
    Snapshot snapshot = it->second.snapshot;
    m_strLastTouched = name;
    std::vector<StaveBytes> parts;
    parts.reserve(snapshot->size());
    for (const CStaveBlockPool::Block& block : *snapshot)
        parts.emplace_back(block->bytes);
    const bool answer = read(parts);
    release(std::move(snapshot));
    return answer;
}

void CMemoryStaveFiles::Remove(const std::string& name)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return;
    Snapshot snapshot = std::move(it->second.snapshot);
    m_files.erase(it);
    if (name == m_strLastTouched)
        m_strLastTouched.clear();
    release(std::move(snapshot));
}

std::string CMemoryStaveFiles::keep(Snapshot snapshot)
{
    const unsigned number = nextNumber();
    std::string name = "memory:OVU" + std::to_string(number) + ".TMP";
    m_files[name] = {number, std::move(snapshot)};
    m_strLastTouched = name;
    return name;
}

CMemoryStaveFiles::Snapshot CMemoryStaveFiles::find(const std::string& name) const
{
    const auto it = m_files.find(name);
    return it != m_files.end() ? it->second.snapshot : nullptr;
}

CMemoryStaveFiles::Snapshot CMemoryStaveFiles::nearest() const
{
    if (Snapshot touched = find(m_strLastTouched); touched != nullptr)
        return touched;
    const auto it =
        std::ranges::max_element(m_files, {}, [](const auto& file) { return file.second.nNumber; });
    return it != m_files.end() ? it->second.snapshot : nullptr;
}

void CMemoryStaveFiles::release(Snapshot snapshot)
{
    if (snapshot.use_count() != 1)
        return;
    // Each block with its holders: the pool, its places in this snapshot
    // and any other snapshot. Only one that the pool and this snapshot
    // alone hold goes, so most blocks, shared with the snapshots beside
    // this one, are never looked up in the pool.
    std::vector<std::pair<const CStaveBlockPool::Stored*, long>> places;
    places.reserve(snapshot->size());
    for (const CStaveBlockPool::Block& block : *snapshot)
        places.emplace_back(block.get(), block.use_count());
    std::ranges::sort(places);
    std::vector<const CStaveBlockPool::Stored*> unheld;
    for (auto run = places.begin(); run != places.end();) {
        const auto end = std::find_if(
            run, places.end(), [run](const auto& place) { return place.first != run->first; });
        if (run->second == 1 + (end - run))
            unheld.push_back(run->first);
        run = end;
    }
    snapshot.reset();
    m_pool.DropUnused(unheld);
}
