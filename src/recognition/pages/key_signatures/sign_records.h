#pragma once
// The records the sign recognition shares with the key-signature helpers:
// the current staff with its neighbours, a staff-line sample, the sign
// rectangles of a staff start or barline, the work-list form and the work
// lists.

#include "recognition/pages/page/staff_table.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

// The staff the sign recognition works on, with its neighbours on the page.
struct StaffRowSet {
    int m_nStaff = 0;                   // index of the current staff in the page's staff table
    StaffRecord* m_pStaff = nullptr;    // its record
    StaffRecord* m_pPrevious = nullptr; // the staff above; null on the page's first staff
    StaffRecord* m_pNext = nullptr;     // the staff below; null on the page's last staff
};

// An x and the y of the five staff lines there, top first.
using StaffLineSample = StaffBreakpoint;

// The rectangles of the signs at one staff start or barline: the clef, the
// seven key-signature accidentals and the time signature.
inline constexpr int kSignatureRectSlots = 9;
inline constexpr int kSignatureClefSlot = 0;
inline constexpr int kSignatureFirstKeySlot = 1;
inline constexpr int kSignatureTimeSlot = 8;
struct SignatureRects {
    SRect m_Slots[kSignatureRectSlots];
};
static_assert(sizeof(SignatureRects) == 72);

// A work list of the sign recognition, over a block of 16-bit values the
// caller owns:
//
//   index  value
//   0      end index: the index after the last item in use
//   1      batch start: the index of the first item of the last batch added
//   2, 3   reserved
//   4..    items of four values: a rectangle (left, top, right, bottom), or
//          a column (x, width, height or largest count, middle y)
//
// An empty list has the end index 4. An item that would reach past the
// block is refused; nothing is ever written past it.
inline constexpr int kRectListHeader = 4;
inline constexpr int kRectListItem = 4;

class RectList
{
public:
    explicit RectList(std::span<std::int16_t> block) : m_Block(block) {}

    // A block of at least the header.
    bool Valid() const { return m_Block.size() >= kRectListHeader; }
    int End() const { return m_Block[0]; }
    int BatchStart() const { return m_Block[1]; }
    void SetEnd(int end) { m_Block[0] = static_cast<std::int16_t>(end); }
    void SetBatchStart(int start) { m_Block[1] = static_cast<std::int16_t>(start); }
    // End index and batch start back to the first item.
    void Clear();
    // Whether one more item fits between the end index and the block's end.
    bool HasRoom() const;
    // Appends an item at the end index; false (nothing written) when it does
    // not fit.
    bool Append(int a, int b, int c, int d);
    // The four values of the item at value index `index` (4, 8, ...); the
    // caller guarantees index + 4 <= the block's size.
    std::int16_t* At(int index) { return m_Block.data() + index; }
    const std::int16_t* At(int index) const { return m_Block.data() + index; }
    SRect RectAt(int index) const;
    // The box of a candidate column item (x, width, height, middle y), as
    // the measure-start scan leaves them in list 0: x to x + width, from
    // middle y - height / 2 down by height.
    SRect CandidateBoxAt(int index) const;
    // The end index clamped to the block, so that walks stop at the last
    // whole item whatever the stored value says.
    int SafeEnd() const;
    std::span<std::int16_t> Block() const { return m_Block; }

private:
    std::span<std::int16_t> m_Block;
};

// The ten work lists of the sign recognition, in list order, and the
// eleventh pointer. The recognition allocates them; each is a RectList
// block unless said.
struct SignWorkBuffers {
    // List 0 (1,004 values): the merged columns of the three bands, then the
    // candidate boxes cut from them, both as column items (x, width, height,
    // middle y); the key-change search reads the boxes through
    // RectList::CandidateBoxAt.
    std::span<std::int16_t> m_Strokes{};
    // Lists 1, 2, 3 (1,004 values each): the columns of the band above the
    // staff, of the staff band and of the band below; list 3 also takes the
    // candidate rectangles of the band components.
    std::span<std::int16_t> m_AboveColumns{};
    std::span<std::int16_t> m_StaffColumns{};
    std::span<std::int16_t> m_BelowColumns{};
    // List 4 (4 x the larger page side): a column or row projection.
    std::span<std::int16_t> m_Projection{};
    // List 5 (the same size): a second projection, the column profile.
    std::span<std::int16_t> m_Profile{};
    // List 6 (1,004 values): chord diagrams: the header, one end index per
    // staff row (values 4 to 39), the diagram rectangles from value 40.
    std::span<std::int16_t> m_ChordDiagrams{};
    // List 7 (1,004 values): rectangles the measure-start scan leaves out.
    std::span<std::int16_t> m_Excluded{};
    // List 8 (36 blocks of 1,024 values): a RectList per staff.
    std::span<std::int16_t> m_StaffBlocks{};
    // List 9 (37 blocks of 1,024 values): a RectList per gap, one above each
    // staff and one below the last.
    std::span<std::int16_t> m_GapBlocks{};
    // The block of list 8 of the current staff.
    std::span<std::int16_t> m_StaffBlock{};
};

// The first diagram rectangle of list 6.
inline constexpr int kChordDiagramRects = 40;
// Values of list 8's and list 9's blocks.
inline constexpr int kStaffBlockValues = 1024;
