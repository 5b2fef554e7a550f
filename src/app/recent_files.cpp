/*
 * Keeps the list of paths in memory and mirrors it to numbered settings keys. Add and Remove
 * change the list and then call changed(), which saves only after SaveEachChange(); until then the
 * caller has to call Save() itself.
 */
#include "app/recent_files.h"

#include "platform/settings_store.h"

#include <algorithm>

namespace
{

constexpr const char* kSection = "Recent File List";

// Keys count from 1: index 0 gives "File1".
std::string keyOf(int index)
{
    return "File" + std::to_string(index + 1);
}

} // namespace

void CRecentFileList::Load()
{
    m_aFiles.clear();
    for (int i = 0; i < kRecentFileCount; ++i) {
        std::string path = platform::GetProfileString(kSection, keyOf(i), "");
        if (!path.empty() && std::find(m_aFiles.begin(), m_aFiles.end(), path) == m_aFiles.end())
            m_aFiles.push_back(std::move(path));
    }
}

bool CRecentFileList::Save() const
{
    platform::CSettingsBatch batch;
    // Every slot is written, used or not. With two files, File3 and File4 get empty strings, which
    // Load skips.
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        platform::WriteProfileString(kSection, keyOf(i),
                                     index < m_aFiles.size() ? m_aFiles[index] : std::string{});
    }
    return batch.Commit();
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty() || (!m_aFiles.empty() && m_aFiles.front() == path))
        return;
    // Erasing first keeps paths unique: adding C to A, B, C, D gives C, A, B, D, while adding E
    // gives E, A, B, C.
    std::erase(m_aFiles, path);
    m_aFiles.insert(m_aFiles.begin(), path);
    if (m_aFiles.size() > static_cast<std::size_t>(kRecentFileCount))
        m_aFiles.resize(kRecentFileCount);
    changed();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= static_cast<int>(m_aFiles.size()))
        return;
    m_aFiles.erase(m_aFiles.begin() + index);
    changed();
}

void CRecentFileList::changed() const
{
    if (m_bSaveEachChange)
        Save();
}
