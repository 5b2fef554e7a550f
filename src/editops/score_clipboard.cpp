/*
 * Answers the format and paste queries and keeps a block in memory, where a refusal is used up by
 * the call it fails.
 */
#include "editops/score_clipboard.h"

#include "editops/score_clipboard_format.h"

const char* GetScoreClipboardFormat()
{
    return kScoreClipboardMimeType;
}

bool CanPasteScore(const IScoreClipboard& clipboard)
{
    return clipboard.HasScoreBlock();
}

bool CMemoryScoreClipboard::SetScoreBlock(const std::uint8_t* data, std::size_t size)
{
    if (m_bRefuse) {
        m_bRefuse = false;
        return false;
    }
    m_abBlock.assign(data, data + size);
    m_bHasBlock = true;
    ++m_nSets;
    return true;
}
