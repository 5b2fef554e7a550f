#pragma once
// CSpanGroup: a beam or a tuplet as a symbol group (symbol_group.h): a start
// ("beam" 24 bytes, "tupl" 30 bytes) and one "~" part per further stem of the
// group ("bea~" 12 bytes, "tup~" 16 bytes), each part right after its stem.
//
//   start  16 i16 group id; 18 u8 records of the group, start included
//   part   8  i16 group id; 11 u8 part index 1, 2, ...
//
// Span groups are not pasted from the clipboard.

#include "store/symbol_group.h"

class CSpanGroup : public CSymbolGroup
{
public:
    // The group of "beam" or "tupl" (`tag`) that the record at the offset
    // belongs to: a stem leads to the first record of the tag or its "~" part
    // after it and before the next stem; a part leads to the start of the
    // stave with its id. Any other tag, or no start, leaves the group empty.
    CSpanGroup(IScoreHost* score, int cursor, int offset, std::uint32_t tag);

    // Hides, shows or toggles the stem before each element with its notes
    // (CStemCursor::SetHiddenWithNotes); the last result, -1 for an empty
    // group.
    int SetHidden(int mode) override;
    // Turns the stem before each element when its box is empty (the beam
    // layout has not placed it yet) and it has a direction: both direction
    // bits, the beam side and the head side of its notes
    // (CStemCursor::FlipStem). The number of stems turned.
    int FlipStems();

protected:
    PartFields Fields() const override;
    bool IsStart(const std::uint8_t* record) const override;

private:
    // The stem before each element in turn, continuing from the last one.
    template <typename Visit> void forEachStem(Visit&& visit);
};
