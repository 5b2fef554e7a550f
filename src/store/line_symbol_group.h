#pragma once
// CLineSymbolGroup: a two-part line symbol (sforzando, ritardando,
// accelerando and crescendo lines, and octave lines as COttavaGroup): a
// 26-byte start ("sfzd", "ritt", "acct", "cres", "all8") and a 20-byte "^"
// end ("sfz^", "rit^", "acc^", "cre^", "all^"). Start and end values are the
// line's playback values (velocities of crescendo lines, tempo percentages
// of accelerando and ritardando lines), taken from the document options
// (platform/vov_document_block.h) when a line is made.
//
//   start  16 u16 group id; 18 u16 records of the group (2); 20 i16 type;
//          22 i16 start value; 24 i16 extra value (the voice; -1 none)
//   end    8 i16 the line's width; 10 u16 group id; 12 u16 part index;
//          14 i16 type; 16 i16 end value; 18 i16 extra value
//
// Rectangles and points are page coordinates. A change that fails half-way
// leaves the stave as it was.

#include "store/symbol_group.h"

#include <memory>

class CLineSymbolGroup : public CSymbolGroup
{
public:
    // An empty group with two elements bound to the score and cursor, ready
    // for Insert or Paste.
    CLineSymbolGroup(IScoreHost* score, int cursor);
    // The group of the start of `tag` (or of its "^" end, `tag` then the
    // end's) at the offset; empty when there is none.
    CLineSymbolGroup(std::uint32_t tag, IScoreHost* score, int cursor, int offset)
        : CSymbolGroup(score, cursor, offset, tag)
    {
    }
    // The group of the start of `tag` at the offset, or of its end; an
    // octave line ("all8") is a COttavaGroup.
    static std::unique_ptr<CLineSymbolGroup> CLineSymbolGroupAt(std::uint32_t tag,
                                                                IScoreHost* score, int cursor,
                                                                int offset);

    // Inserts a new line of the tag (a line start) over the rectangle
    // (normalised), or, without one, over the selected stems of the stave
    // widened by a quarter of its height, whose common voice then replaces
    // `extra`. Element 0's offset; -1 for an empty group, another tag, no
    // selected stems, a rectangle not more than 4 wide or a failed insertion
    // (nothing is left behind).
    int Insert(std::uint32_t tag, int type, int extra, const LRect* pageRect);
    // Replaces a group of exactly two records by one of the tag at the
    // rectangle, keeping its id, type, values and extra value: 2, or -1 when
    // it could not (the group then as it was). A group of any other size is
    // left alone and its count returned.
    int ChangeKind(std::uint32_t tag, const LRect& pageRect);
    // The extra value of start and end; 1, or 0 with fewer than two records.
    int SetExtra(int value);
    // Removes the line of the tag under the point with its end; true when
    // one was removed.
    bool DeleteAt(std::uint32_t tag, int x, int y);
    // The union of the boxes of the selected stems of the stave, each
    // normalised (stave coordinates), and their common voice or -1 when they
    // differ. The number of such stems.
    int GetSelectedStemsRect(LRect& rect, int& voice) const;

    // Data that starts with a line start followed by its end: inserts the
    // start's box (cut to the stave's width) with the data's tag, type and
    // extra value. The bytes consumed (the whole group; for a group without
    // elements the start and count - 1 ends of 20 bytes); 0 when the data is
    // no line symbol or is cut short.
    int Paste(const std::uint8_t* data, std::size_t available) override;
};

class COttavaGroup : public CLineSymbolGroup
{
public:
    using CLineSymbolGroup::CLineSymbolGroup;
};
