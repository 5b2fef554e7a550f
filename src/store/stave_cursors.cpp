/*
 * Moves remembered stave offsets along with the records they name when bytes of a stave block are
 * opened, removed or exchanged. Each change goes first to the live watches on the block and then
 * to the matching iteration slots of the cursors in every open score. Offsets are the lasting form
 * of a position; the object address of a selected slot is worked out again from them. Resizing is
 * separate: it changes the block's allocation and the addresses, but no offsets.
 */
#include "stave_cursors.h"

#include "score_header.h"
#include "stave_block.h"

#include <vector>

namespace
{

// Calls visit(cursor, slot) for the iteration slot that each cursor of every
// open score keeps for the stave block `stave`.
template <typename Visit> void forEachSlotOf(HBLOCK stave, Visit visit)
{
    ForEachScoreHeader([&](ScoreHeader& header) {
        ForEachVersion(header, [&](ScoreContext& context) {
            for (ScoreCursor& c : context.m_aCursors) {
                if (c.m_nLevel < SL_SYSTEM)
                    continue;
                for (int i = 0; i < c.m_pSystem->m_nStaveCount; ++i)
                    if (c.m_pSystem->m_ahStaves[i] == stave)
                        visit(c, c.m_aSlots[i]);
            }
        });
    });
}

// Opened bytes push later offsets on; `inclusive` says whether an offset at the opening itself
// goes too. With 20 bytes removed at 100, 130 becomes 110, 110 falls to 100 and 90 stays.
void shiftObjectOffset(std::int16_t& offset, int at, int delta, bool inclusive)
{
    if (delta > 0) {
        if (offset > at || (inclusive && offset == at))
            offset = static_cast<std::int16_t>(offset + delta);
    } else if (offset >= at - delta) {
        offset = static_cast<std::int16_t>(offset + delta);
    } else if (offset >= at) {
        offset = static_cast<std::int16_t>(at);
    }
}

// Chord, stem and note offsets of 0 mean none and stay so.
void shiftPartOffset(std::int16_t& offset, int at, int delta, bool inclusive)
{
    if (offset == 0)
        return;
    if (delta < 0 && offset >= at && offset < at - delta) {
        offset = 0;
        return;
    }
    shiftObjectOffset(offset, at, delta, inclusive);
}

void shiftSlot(StaveIterSlot& slot, int at, int delta, bool inclusive)
{
    shiftPartOffset(slot.m_nPrevChord, at, delta, inclusive);
    shiftPartOffset(slot.m_nChord, at, delta, inclusive);
    shiftPartOffset(slot.m_nStem, at, delta, inclusive);
    shiftPartOffset(slot.m_nNote, at, delta, inclusive);
    shiftObjectOffset(slot.m_nPrevObject, at, delta, inclusive);
    shiftObjectOffset(slot.m_nObject, at, delta, inclusive);
}

// Needs m_pStave to hold the block's present address. Only the slot of the selected stave has its
// address refreshed; other slots get their offsets alone.
void refreshAddress(ScoreCursor& c, StaveIterSlot& slot)
{
    if (c.m_nLevel == SL_STAVE && &c.m_aSlots[c.m_anIndex[CD_STAVE]] == &slot)
        slot.m_pObject = StaveStreamOf(c.m_pStave) + slot.m_nObject;
}

// The watches alive now, the newest last.
std::vector<CStaveOffsetWatch*>& liveWatches()
{
    static std::vector<CStaveOffsetWatch*> watches;
    return watches;
}

} // namespace

CStaveOffsetWatch::CStaveOffsetWatch(HBLOCK stave) : m_hStave(stave)
{
    liveWatches().push_back(this);
}

CStaveOffsetWatch::~CStaveOffsetWatch()
{
    std::erase(liveWatches(), this);
}

int CStaveOffsetWatch::Add(int offset)
{
    // Entries are never taken out, so an index stays good for the watch's life.
    m_aOffsets.push_back(offset);
    return static_cast<int>(m_aOffsets.size()) - 1;
}

void CStaveOffsetWatch::Shift(HBLOCK stave, int at, int delta)
{
    for (CStaveOffsetWatch* watch : liveWatches()) {
        if (watch->m_hStave != stave)
            continue;
        for (int& offset : watch->m_aOffsets) {
            if (offset < 0)
                continue;
            if (delta < 0 && offset >= at && offset < at - delta)
                offset = -1;
            else if (delta > 0 ? offset >= at : offset >= at - delta)
                offset += delta;
        }
    }
}

void CStaveOffsetWatch::Exchange(HBLOCK stave, int first, int middle, int last)
{
    for (CStaveOffsetWatch* watch : liveWatches()) {
        if (watch->m_hStave != stave)
            continue;
        for (int& offset : watch->m_aOffsets) {
            // With the ranges 36 to 56 and 56 to 86, 40 moves on by 30 to 70, and 60 goes back by
            // 20 to 40. The else matters: 70 lies in the second range and would be moved a second
            // time.
            if (offset >= first && offset < middle)
                offset += last - middle;
            else if (offset >= middle && offset < last)
                offset -= middle - first;
        }
    }
}

void ShiftStaveCursors(ScoreCursor& editing, int at, int delta)
{
    CStaveOffsetWatch::Shift(editing.m_ahBlock[CD_STAVE], at, delta);
    StaveIterSlot& own = editing.m_aSlots[editing.m_anIndex[CD_STAVE]];
    // Not inclusive: an offset of the editing cursor equal to `at` keeps naming the bytes opened
    // there, while the other cursors follow the record that was pushed on.
    shiftSlot(own, at, delta, false);
    own.m_nObject = static_cast<std::int16_t>(at);
    refreshAddress(editing, own);

    forEachSlotOf(editing.m_ahBlock[CD_STAVE], [&](ScoreCursor& c, StaveIterSlot& slot) {
        // Already moved above; a second shift would carry it past its record.
        if (&slot == &own)
            return;
        shiftSlot(slot, at, delta, true);
        refreshAddress(c, slot);
    });
}

void ExchangeStaveCursors(ScoreCursor& editing, int first, int middle, int last)
{
    CStaveOffsetWatch::Exchange(editing.m_ahBlock[CD_STAVE], first, middle, last);
    const auto move = [&](std::int16_t& offset) {
        if (offset >= first && offset < middle)
            offset = static_cast<std::int16_t>(offset + (last - middle));
        else if (offset >= middle && offset < last)
            offset = static_cast<std::int16_t>(offset - (middle - first));
    };
    forEachSlotOf(editing.m_ahBlock[CD_STAVE], [&](ScoreCursor& c, StaveIterSlot& slot) {
        // Chord, stem and note offsets of 0 mean none; 0 is never inside a
        // range, which starts after the stave-begin record.
        move(slot.m_nPrevChord);
        move(slot.m_nChord);
        move(slot.m_nStem);
        move(slot.m_nNote);
        move(slot.m_nPrevObject);
        move(slot.m_nObject);
        refreshAddress(c, slot);
    });
}

bool ResizeSelectedStave(HBLOCK stave, int newSize)
{
    std::vector<ScoreCursor*> holders;
    ForEachScoreHeader([&](ScoreHeader& header) {
        ForEachVersion(header, [&](ScoreContext& context) {
            for (ScoreCursor& c : context.m_aCursors)
                if (c.m_nLevel == SL_STAVE && c.m_ahBlock[CD_STAVE] == stave)
                    holders.push_back(&c);
        });
    });
    // Each holder has its own lock on the block, so it is released once for each of them.
    for (std::size_t i = 0; i < holders.size(); ++i)
        platform::BlockUnlock(stave);
    // Only the allocation changes here; the size and free bytes in the stave's header are left to
    // the caller.
    const bool resized = platform::BlockResize(stave, static_cast<std::size_t>(newSize));
    // Done after a failure too, since the handle still names the old block. After a resize the
    // block may have moved, so the address is taken anew, and the unchanged offsets lead back to
    // the same objects.
    for (ScoreCursor* c : holders) {
        c->m_pStave = static_cast<std::uint8_t*>(platform::BlockLock(stave));
        StaveIterSlot& slot = c->m_aSlots[c->m_anIndex[CD_STAVE]];
        slot.m_pObject = StaveStreamOf(c->m_pStave) + slot.m_nObject;
    }
    return resized;
}
