#include "stave_files.h"

#include "locked_node.h"
#include "stave_block.h"
#include "stave_cursors.h"
#include "stave_walk.h"

#include <cstring>
#include <map>
#include <memory>

namespace
{

// Snapshots in memory; a duplicate shares the bytes of its original.
class CMemoryStaveFiles : public IStaveFileStore
{
public:
    std::string Save(std::vector<std::uint8_t> bytes) override
    {
        return keep(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    }
    bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) override
    {
        const auto it = m_files.find(name);
        if (it == m_files.end())
            return false;
        bytes = *it->second;
        return true;
    }
    void Remove(const std::string& name) override { m_files.erase(name); }
    std::string Duplicate(const std::string& name) override
    {
        const auto it = m_files.find(name);
        return it != m_files.end() ? keep(it->second) : std::string();
    }

private:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    std::string keep(Bytes bytes)
    {
        std::string name = "memory:OVU" + std::to_string(++m_nLastNumber) + ".TMP";
        m_files[name] = std::move(bytes);
        return name;
    }

    std::map<std::string, Bytes> m_files;
    unsigned m_nLastNumber = 0;
};

CMemoryStaveFiles g_memoryFiles;
IStaveFileStore* g_pStaveFiles = &g_memoryFiles;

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

} // namespace

IStaveFileStore* SetStaveFileStore(IStaveFileStore* store)
{
    IStaveFileStore* previous = g_pStaveFiles == &g_memoryFiles ? nullptr : g_pStaveFiles;
    g_pStaveFiles = store != nullptr ? store : &g_memoryFiles;
    return previous;
}

int SaveStavesOfContext(ScoreContext* context, char* name)
{
    name[0] = '\0';
    if (context == nullptr)
        return 0;
    // Each block is copied once, into a buffer of the right size.
    std::size_t total = 0;
    ForEachStaveBlock(*context, [&total](std::uint8_t* block) {
        total += static_cast<std::size_t>(blockSizeAt(block));
    });
    std::vector<std::uint8_t> bytes;
    bytes.reserve(total);
    ForEachStaveBlock(*context, [&bytes](std::uint8_t* block) {
        bytes.insert(bytes.end(), block, block + blockSizeAt(block));
    });
    return keepName(g_pStaveFiles->Save(std::move(bytes)), name);
}

int DuplicateStaveFile(const char* name, char* copy)
{
    copy[0] = '\0';
    if (name == nullptr || name[0] == '\0')
        return 0;
    return keepName(g_pStaveFiles->Duplicate(name), copy);
}

int LoadStavesOfContext(ScoreContext* context, const char* name)
{
    std::vector<std::uint8_t> bytes;
    if (context == nullptr || name == nullptr || !g_pStaveFiles->Load(name, bytes))
        return 0;

    // First check that the snapshot holds one whole block per stave.
    std::vector<HBLOCK> staves;
    ForEachStaveHandle(*context, [&staves](HBLOCK stave) { staves.push_back(stave); });
    std::size_t at = 0;
    for (std::size_t i = 0; i < staves.size(); ++i) {
        if (bytes.size() - at < static_cast<std::size_t>(kNewStaveBlockSize))
            return 0;
        const int size = blockSizeAt(bytes.data() + at);
        if (size < kNewStaveBlockSize || size > kMaxStaveSize ||
            bytes.size() - at < static_cast<std::size_t>(size))
            return 0;
        at += static_cast<std::size_t>(size);
    }
    if (at != bytes.size())
        return 0;

    at = 0;
    for (HBLOCK stave : staves) {
        const int size = blockSizeAt(bytes.data() + at);
        if (platform::BlockSize(stave) != static_cast<std::size_t>(size) &&
            !ResizeSelectedStave(stave, size))
            return 0;
        WithLockedNode<std::uint8_t>(stave, [&](std::uint8_t& block) {
            std::memcpy(&block, bytes.data() + at, static_cast<std::size_t>(size));
        });
        at += static_cast<std::size_t>(size);
    }
    return 1;
}

void DeleteStaveFile(char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    g_pStaveFiles->Remove(name);
    name[0] = '\0';
}
