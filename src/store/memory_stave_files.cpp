#include "memory_stave_files.h"

std::string CMemoryStaveFiles::Save(std::vector<std::uint8_t> bytes)
{
    const StaveBytes whole(bytes);
    return SaveBlocks(std::span(&whole, 1));
}

std::string CMemoryStaveFiles::SaveBlocks(std::span<const StaveBytes> blocks)
{
    std::vector<CStaveBlockPool::Block> snapshot;
    snapshot.reserve(blocks.size());
    for (const StaveBytes block : blocks)
        snapshot.push_back(m_pool.Share(block));
    return keep(std::make_shared<const std::vector<CStaveBlockPool::Block>>(std::move(snapshot)));
}

bool CMemoryStaveFiles::Load(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return false;
    bytes.clear();
    for (const CStaveBlockPool::Block& block : *it->second)
        bytes.insert(bytes.end(), block->begin(), block->end());
    return true;
}

bool CMemoryStaveFiles::ReadBlocks(const std::string& name, const StaveBytesReader& read)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return false;
    // The snapshot is held for the call, whatever the reader does to the
    // store meanwhile.
    const Snapshot snapshot = it->second;
    std::vector<StaveBytes> parts;
    parts.reserve(snapshot->size());
    for (const CStaveBlockPool::Block& block : *snapshot)
        parts.emplace_back(*block);
    return read(parts);
}

void CMemoryStaveFiles::Remove(const std::string& name)
{
    if (m_files.erase(name) != 0)
        m_pool.DropUnused();
}

std::string CMemoryStaveFiles::Duplicate(const std::string& name)
{
    const auto it = m_files.find(name);
    return it != m_files.end() ? keep(it->second) : std::string();
}

std::string CMemoryStaveFiles::keep(Snapshot snapshot)
{
    std::string name = "memory:OVU" + std::to_string(++m_nLastNumber) + ".TMP";
    m_files[name] = std::move(snapshot);
    return name;
}
