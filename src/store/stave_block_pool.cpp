#include "stave_block_pool.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace
{

std::size_t hashOfBytes(std::span<const std::uint8_t> bytes)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

CStaveBlockPool::Block CStaveBlockPool::Share(std::span<const std::uint8_t> bytes)
{
    const std::size_t hash = hashOfBytes(bytes);
    const auto [first, last] = m_blocks.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (std::equal(bytes.begin(), bytes.end(), it->second->begin(), it->second->end()))
            return it->second;
    Block block = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    m_blocks.emplace(hash, block);
    return block;
}

void CStaveBlockPool::DropUnused()
{
    std::erase_if(m_blocks, [](const auto& entry) { return entry.second.use_count() == 1; });
}
