#pragma once
// Keeping every cursor on its records while a stave block changes.
//
// Any cursor of any open score may hold offsets into a stave: the cursors
// that have it selected, and those whose selected system holds it (their
// iteration slot for it survives while they visit other staves).

#include "store/score_tree.h"

#include <cstdint>
#include <vector>

// After `delta` bytes were opened (delta > 0) or removed (delta < 0) at offset
// `at` of the stave selected in `editing`, moves every cursor's offsets into
// that stave with the records they named. The editing cursor stays at `at`.
// Offsets into removed bytes fall to `at`, or to none for chord, stem and note.
void ShiftStaveCursors(ScoreCursor& editing, int at, int delta);

// After the bytes [first, middle) and [middle, last) of the stave selected
// in `editing` exchanged places (the first range now ends at `last`), moves
// every cursor's offsets into either range with the records they named.
void ExchangeStaveCursors(ScoreCursor& editing, int first, int middle, int last);

// Resizes a stave block that cursors have selected: releases it in every
// cursor, resizes it in place (its handle stays), and selects it again in
// those cursors at the same objects. Returns false when the block could not
// be resized; the cursors then hold it as before.
bool ResizeSelectedStave(HBLOCK stave, int newSize);

// Offsets an operation remembers into one stave block while it changes that
// stave (a paste's pending tie, slur and tuplet starts). While the watch
// lives, every opening, removal or exchange of the block's bytes moves them
// as it moves the cursors' chord offsets: with their records, to none (-1)
// when their record goes. Watches nest; each is kept until destroyed.
class CStaveOffsetWatch
{
public:
    explicit CStaveOffsetWatch(HBLOCK stave);
    ~CStaveOffsetWatch();
    CStaveOffsetWatch(const CStaveOffsetWatch&) = delete;
    CStaveOffsetWatch& operator=(const CStaveOffsetWatch&) = delete;

    // Remembers an offset; the index it is found under.
    int Add(int offset);
    // The offset now, -1 when its record went.
    int At(int index) const { return m_aOffsets[static_cast<std::size_t>(index)]; }
    void Set(int index, int offset) { m_aOffsets[static_cast<std::size_t>(index)] = offset; }

    // The upkeep ShiftStaveCursors and ExchangeStaveCursors run.
    static void Shift(HBLOCK stave, int at, int delta);
    static void Exchange(HBLOCK stave, int first, int middle, int last);

private:
    HBLOCK m_hStave;
    std::vector<int> m_aOffsets;
};
