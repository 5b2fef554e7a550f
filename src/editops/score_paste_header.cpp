/*
 * Prepares a paste: reads the head of a clipboard block, measures its staff content and clears the
 * place it will take. ParseClipboardHeader merges the used text styles into the target's table,
 * leaves the index map in ClipboardStyles and returns the first kind byte. MeasureStaffContent
 * relies on a layout already filled by WalkScoreClipboard for the same block, as it reads records
 * at the layout's offsets without checking them. Its count and width are the same two measures
 * that ClearUnderPaste takes.
 */
#include "editops/score_paste_header.h"

#include "editops/record_deletion.h"
#include "editops/score_clipboard_format.h"
#include "editops/stream_records.h"
#include "store/midi_link.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <algorithm>
#include <cstring>

namespace
{

// The parts that lie inside the record they belong to: they neither widen
// the content nor are cleared on their own.
bool liesInsideOwner(int type)
{
    return type == OT_BEAM_PART || type == OT_NOTE || type == OT_TUPL_PART;
}

bool measuredAlone(int type)
{
    return !liesInsideOwner(type) && type != OT_ALL8_PART && type != OT_PEDD_PART &&
           type != OT_SFZD_PART && type != OT_RITT_PART && type != OT_ACCT_PART &&
           type != OT_CRES_PART;
}

bool sameStyle(const TextStyle& a, const TextStyle& b)
{
    return std::strncmp(a.m_szName, b.m_szName, sizeof a.m_szName) == 0 &&
           std::memcmp(&a.m_Font, &b.m_Font, sizeof a.m_Font) == 0 &&
           a.m_dwColour == b.m_dwColour && a.m_dwFlags == b.m_dwFlags;
}

} // namespace

// An index outside the map and a style that was never merged both give 0, so such text takes the
// target's first style.
int ClipboardStyles::Map(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_aMap.size()))
        return 0;
    return std::max(m_aMap[static_cast<std::size_t>(index)], 0);
}

int ParseClipboardHeader(CTextStyleTable* target, const std::uint8_t* block, std::size_t size,
                         ClipboardStyles& styles, std::size_t& position)
{
    styles.m_Table.SetEntries({});
    styles.m_aMap.clear();
    if (block == nullptr || size < 3)
        return 0;
    std::uint16_t count = 0;
    std::memcpy(&count, block, 2);
    // The kind byte stands right behind the styles, so at least one byte must remain: with one
    // style, head is 134, the kind is read there and position becomes 135.
    const std::size_t head = sizeof count + kClipboardStyleSize * count;
    if (head >= size)
        return 0;
    std::vector<TextStyle> entries(count);
    std::memcpy(entries.data(), block + sizeof count, kClipboardStyleSize * count);
    styles.m_Table.SetEntries(entries);
    styles.m_aMap.assign(count, -1);
    if (target != nullptr) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if ((entries[i].m_dwFlags & kTextStyleUsed) == 0)
                continue;
            TextStyle copy = entries[i];
            copy.m_dwFlags &= ~kTextStyleUsed;
            // Fetched again in each round, so two equal used styles of the block end at one index:
            // the first is appended, the second finds it. The used bit is dropped beforehand, as
            // sameStyle compares the flags too.
            const std::vector<TextStyle>& own = target->Entries();
            const auto equal = std::find_if(own.begin(), own.end(), [&](const TextStyle& style) {
                return sameStyle(style, copy);
            });
            if (equal != own.end()) {
                styles.m_aMap[i] = static_cast<int>(equal - own.begin());
            } else {
                std::vector<TextStyle> grown = own;
                grown.push_back(copy);
                target->SetEntries(std::move(grown));
                styles.m_aMap[i] = target->GetCount() - 1;
            }
        }
    }
    position = head + 1;
    return block[head];
}

StaffContentExtent MeasureStaffContent(const ScoreClipboardLayout& layout,
                                       const std::uint8_t* block)
{
    StaffContentExtent extent;
    for (const ClipboardStaffContent& content : layout.m_aStaffContents) {
        ++extent.m_nCount;
        for (const ClipboardRecordSpan& span : content.m_aRecords) {
            const std::uint8_t* record = block + span.m_nOffset;
            if (measuredAlone(GetObjectType(record)))
                extent.m_nWidth = std::max<int>(extent.m_nWidth,
                                                RecordView<VovObject>(record).m_rcBox.right);
        }
    }
    return extent;
}

bool ClearUnderPaste(ScoreContext* context, int staves, int x, int width, bool& rests)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr || GetCursorLevel(context, 0) < SL_STAVE)
        return false;
    const int first = GetStaveIndex(context, 0);
    bool deleted = false;
    {
        const CMidiSyncPause syncOff;
        for (int n = 0; n < staves; ++n) {
            if (n > 0 && SelectStave(context, 0, first + n) == 0)
                break;
            // Record boxes are measured from the stave's left edge, x is not: with x 500 and the
            // stave at 100, left is 400. A width of 50 then marks boxes that touch 400 to 450,
            // both ends included.
            const int left = x - GetStaveRect(context, 0)->left;
            std::uint8_t* block = context->m_aCursors[0].m_pStave;
            bool marked = false;
            ForEachStreamRecord(block, 0, [&](int, std::uint8_t* record) {
                const int type = GetObjectType(record);
                if (IsPartTag(reinterpret_cast<const char*>(record)) || liesInsideOwner(type) ||
                    type == OT_SBEG || type == OT_SEND)
                    return true;
                const SRect& box = RecordView<VovObject>(record).m_rcBox;
                if (box.right >= left && box.left <= left + width) {
                    RecordHeaderOf(record).m_bFlags |= kObjSelected;
                    marked = true;
                }
                return true;
            });
            bool wholeRest = false;
            if (marked && DeleteMarkedInStave(host, wholeRest) > 0)
                deleted = true;
            // Gathers over the staves and keeps a true the caller passed in; nothing here sets it
            // back to false.
            rests = rests || wholeRest;
            // Fetched again so that the later staves and the final SelectStave work on the context
            // the host holds after the deletion.
            context = host->GetContext();
        }
    }
    SelectStave(context, 0, first);
    return deleted;
}
