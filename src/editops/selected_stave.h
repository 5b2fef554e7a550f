#pragma once
// The stave selected in a cursor, with its iteration slot, for the chord
// operations of this folder. Records are reached only when they lie whole
// within the stream.

#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_tree.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

class SelectedStave
{
public:
    // False below level 256.
    bool Open(ScoreContext* context, int cursor)
    {
        ScoreCursor* c = GetScoreCursor(context, cursor);
        if (c == nullptr || c->m_nLevel < SL_STAVE)
            return false;
        m_pHeader = StaveHeaderOf(c->m_pStave);
        m_pStream = StaveStreamOf(c->m_pStave);
        m_pSlot = &c->m_aSlots[c->m_anIndex[CD_STAVE]];
        return true;
    }

    StaveHeader& Header() const { return *m_pHeader; }
    StaveIterSlot& Slot() const { return *m_pSlot; }
    std::uint8_t* Stream() const { return m_pStream; }
    int Last() const { return m_pHeader->m_nLastObject; }
    int Used() const { return m_pHeader->m_nUsed; }
    int Height() const { return m_pHeader->m_rcStaff.bottom - m_pHeader->m_rcStaff.top; }
    // Bytes of the stream from `offset` on.
    int Available(int offset) const { return Used() - offset; }

    std::uint8_t* RecordAt(int offset) const
    {
        if (offset < 0 || offset + 8 > Used())
            return nullptr;
        std::uint8_t* record = m_pStream + offset;
        const int size = RecordSizeOf(record);
        return size >= 8 && offset + size <= Used() ? record : nullptr;
    }
    bool Is(int offset, const char* tag) const { return HasTag(RecordAt(offset), tag); }
    bool IsChord(int offset) const { return Is(offset, "vrte") || Is(offset, "grcn"); }
    void SetCurrent(int offset) const
    {
        m_pSlot->m_nObject = static_cast<std::int16_t>(offset);
        m_pSlot->m_pObject = m_pStream + offset;
    }

private:
    StaveHeader* m_pHeader = nullptr;
    std::uint8_t* m_pStream = nullptr;
    StaveIterSlot* m_pSlot = nullptr;
};
