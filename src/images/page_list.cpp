/*
 * Loads page images on demand and walks the entries of a run in order. GetImage passes the loader
 * a callback into thresholdFor, which keeps the answer for later loads. The walk starts with
 * GetHead, and GetNext continues from the positions it left.
 */
#include "images/page_list.h"

#include <algorithm>

CPageEntry::CPageEntry(std::string path, int page, std::unique_ptr<CPageList> subList)
    : m_strPath(std::move(path)), m_nPage(page), m_pSubList(std::move(subList))
{
}

// Defined here because the sub-list's type is incomplete where the header declares the entry.
CPageEntry::~CPageEntry() = default;

CImage& CPageEntry::GetImage()
{
    if (m_Image.GetBits() == nullptr)
        m_Image.Load(m_strPath.c_str(), m_nPage,
                     [this](int page, int proposed) { return thresholdFor(page, proposed); });
    return m_Image;
}

int CPageEntry::thresholdFor(int page, int proposedLevel)
{
    if (page != m_nPage)
        return proposedLevel;
    // Clamped before it is kept: an answer of 300 is used as 255.
    if (!m_nThreshold)
        m_nThreshold =
            std::clamp(m_fnAskThreshold ? m_fnAskThreshold(proposedLevel) : proposedLevel, 0, 255);
    return *m_nThreshold;
}

void CPageList::AddTail(std::unique_ptr<CPageEntry> entry)
{
    m_Entries.push_back(std::move(entry));
}

CPageEntry* CPageList::GetHead()
{
    m_CurrentPosition = m_Entries.begin();
    if (m_CurrentPosition == m_Entries.end()) {
        m_NextPosition = m_Entries.end();
        return nullptr;
    }
    m_NextPosition = std::next(m_CurrentPosition);
    return m_CurrentPosition->get();
}

CPageEntry* CPageList::GetNext()
{
    m_CurrentPosition = m_NextPosition;
    if (m_CurrentPosition == m_Entries.end())
        return nullptr;
    m_NextPosition = std::next(m_CurrentPosition);
    return m_CurrentPosition->get();
}

CPageEntry* CPageList::GetCurrent() const
{
    return m_CurrentPosition == m_Entries.end() ? nullptr : m_CurrentPosition->get();
}
