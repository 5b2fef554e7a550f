/*
 * Parses the compiled-in text table into blocks of bytes sorted by id, and lets CResourceBlob
 * point into them. Load looks an id up by binary search, and the first lookup triggers the
 * parsing. The table is never changed afterwards, so the pointers handed out stay valid until the
 * program's statics are destroyed.
 */
#include "resource_blob.h"

#include "rcdata_table_data.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

using Block = std::pair<int, std::vector<std::uint8_t>>;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hex pairs; blanks between them are allowed. Returns false on any other
// character or an odd digit count.
bool parseHex(std::string_view text, std::vector<std::uint8_t>& out)
{
    // Holds the first digit of a pair, or -1 between pairs. For "4F" it holds 4, then 4 << 4 | 15
    // gives 0x4F.
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // A digit still waiting means an odd count; the caller then discards the bytes gathered so
    // far.
    return high < 0;
}

// Parsed once, on first use. A malformed line is left out, so its id reads
// as missing rather than as wrong bytes.
const std::vector<Block>& blocks()
{
    static const std::vector<Block> table = [] {
        std::vector<Block> parsed;
        std::string_view rest = kRcdataTableText;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            // A last line without a newline is still parsed, and the empty rest ends the loop.
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            const std::size_t tab = line.find('\t');
            if (line.empty() || line.front() == '#' || tab == std::string_view::npos)
                continue;
            int id = 0;
            const auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab, id);
            std::vector<std::uint8_t> bytes;
            // The number must reach right up to the tab, so an id such as "12x" is rejected.
            if (ec != std::errc{} || ptr != line.data() + tab ||
                !parseHex(line.substr(tab + 1), bytes))
                continue;
            parsed.emplace_back(id, std::move(bytes));
        }
        // The binary search in find needs this order. Being stable, the sort keeps lines with the
        // same id in table order, so the first one is found.
        std::stable_sort(parsed.begin(), parsed.end(),
                         [](const Block& a, const Block& b) { return a.first < b.first; });
        return parsed;
    }();
    return table;
}

const Block* find(int id)
{
    const auto& table = blocks();
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const Block& b, int key) { return b.first < key; });
    return it != table.end() && it->first == id ? &*it : nullptr;
}

} // namespace

CResourceBlob::CResourceBlob(int id, void* buffer, std::size_t length)
{
    Load(id, buffer, length);
}

std::size_t CResourceBlob::Load(int id, void* buffer, std::size_t length)
{
    Release();
    // Cleared before the lookup, so a missing block leaves zeros, and a 5-byte block in an 8-byte
    // buffer leaves 3 zero bytes at the end.
    if (buffer != nullptr && length > 0)
        std::memset(buffer, 0, length);
    const Block* block = find(id);
    if (block == nullptr)
        return 0;
    m_nId = id;
    m_pData = block->second.data();
    m_nSize = block->second.size();
    if (buffer != nullptr && m_nSize > 0)
        std::memcpy(buffer, m_pData, std::min(length, m_nSize));
    // The full block size, even when a shorter buffer received only part of it.
    return m_nSize;
}

void CResourceBlob::Release()
{
    m_nId = 0;
    m_pData = nullptr;
    m_nSize = 0;
}

} // namespace platform
