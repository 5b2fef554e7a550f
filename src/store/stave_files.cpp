#include "stave_files.h"

#include "locked_node.h"
#include "stave_block.h"
#include "stave_cursors.h"
#include "stave_walk.h"

#include <cstring>
#include <map>

namespace
{

class CMemoryStaveFiles : public IStaveFileStore
{
public:
    std::string Save(const std::vector<std::uint8_t>& bytes) override
    {
        std::string name = "memory:OVU" + std::to_string(++m_nLastNumber) + ".TMP";
        m_files[name] = bytes;
        return name;
    }
    bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) override
    {
        const auto it = m_files.find(name);
        if (it == m_files.end())
            return false;
        bytes = it->second;
        return true;
    }
    void Remove(const std::string& name) override { m_files.erase(name); }

private:
    std::map<std::string, std::vector<std::uint8_t>> m_files;
    unsigned m_nLastNumber = 0;
};

CMemoryStaveFiles g_memoryFiles;
IStaveFileStore* g_pStaveFiles = &g_memoryFiles;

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
    std::vector<std::uint8_t> bytes;
    ForEachStaveBlock(*context, [&bytes](std::uint8_t* block) {
        bytes.insert(bytes.end(), block, block + blockSizeAt(block));
    });
    const std::string saved = g_pStaveFiles->Save(bytes);
    if (saved.empty() || saved.size() >= kPathLength)
        return 0;
    std::memcpy(name, saved.c_str(), saved.size() + 1);
    return 1;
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
