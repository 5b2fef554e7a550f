#pragma once
// CPedalGroup: a pedal line, drawn with a rectangle, edited and deleted with
// the mouse, and pasted from the clipboard's serialised form. A "pedd" start
// (22 bytes) is followed by "ped^" parts (16 bytes): the last marks the
// pedal's end, the others the release points where the pedal is released and
// pressed again.
//
//   "pedd"  16 u16 group id; 18 u16 records of the group; 20 u8 style (16:
//           release points can be added)
//   "ped^"  8 i16 x distance from the start's box left; 10 u16 group id;
//           12 u16 part index; 14 u8 style (the start's)
//
// Rectangles and points are page coordinates. A change that fails half-way
// leaves the stave as it was.

#include "store/symbol_group.h"

class CPedalGroup : public CSymbolGroup
{
public:
    // An empty pedal group with two elements bound to the score and cursor,
    // ready for Insert or Paste.
    CPedalGroup(IScoreHost* score, int cursor);
    // The group of the "pedd" at the offset, or of one of its parts.
    static CPedalGroup CPedalGroupAt(IScoreHost* score, int cursor, int offset);

    // Inserts a new pedal line over the rectangle (normalised): its start
    // with the style and its end at the rectangle's right. The start's
    // offset; -1 for an empty group, a rectangle not more than 4 wide, or a
    // failed insertion (nothing is left behind).
    int Insert(const LRect& pageRect, int style);
    // Adds a release point at the point to the pedal line of style 16 under
    // it. The new part's offset; -1 when there is no such pedal line or the
    // part cannot follow its start.
    int EditAt(int x, int y);
    // Rebuilds the group at a new rectangle, keeping its id, style and
    // release points. The element count; -1 when it could not be rebuilt,
    // the group then as it was.
    int MoveTo(const LRect& pageRect);
    // Removes the pedal line under the point with all its records; true
    // when one was removed.
    bool DeleteAt(int x, int y);

    // Data that starts with a "pedd": inserts the start's box (cut to the
    // stave's width) with its style, and the release points that follow it
    // that lie within the box (the end part, last in the data, is not
    // consumed). The bytes consumed: the start and the release points; for a
    // group without elements the start and count - 1 parts. 0 when the data
    // is no pedal line or is cut short.
    int Paste(const std::uint8_t* data, std::size_t available) override;

private:
    CPedalGroup(IScoreHost* score, int cursor, int offset, std::uint32_t tag)
        : CSymbolGroup(score, cursor, offset, tag)
    {
    }
};
