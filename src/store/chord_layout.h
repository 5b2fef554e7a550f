#pragma once
// CChordLayout: the horizontal places of the stems (voices) of one chord, so
// that heads of different voices do not collide and unisons can share a head
// column. CChordCursor::LayoutStems builds one on the stack after the stems
// were laid out at their own x, adds every stem, and places them.
//
// Stem i is placed at the largest x that the rules of StemX give against the
// earlier stems j whose boxes overlap it vertically (the first stem's left
// when none does), one head width further right when it has heads on both
// sides of its stem line and points down or has a value code below 3 (a
// whole or longer note); it is then laid out again there
// (CStemCursor::LayoutStemIn). Lengths are stave units; u is the metrics'
// zoomed 1/32 unit.

#include "store/chord_cursor.h"
#include "store/note_heads.h"
#include "store/stem_cursor.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CChordLayout
{
public:
    // The head positions of one side of a stem in stream order, kept in the
    // entry itself: laying a chord out allocates nothing for its heads.
    class HeadPositions
    {
    public:
        // A stem counts its notes in 4 bits.
        static constexpr int kMaxHeads = 15;

        void Clear() { m_nCount = 0; }
        void Add(int position) { m_aPositions[static_cast<std::size_t>(m_nCount++)] = position; }
        std::span<const int> Span() const
        {
            return {m_aPositions.data(), static_cast<std::size_t>(m_nCount)};
        }
        bool Empty() const { return m_nCount == 0; }

    private:
        std::array<int, kMaxHeads> m_aPositions{};
        int m_nCount = 0;
    };

    // One stem of the chord. Positions are staff position bytes; a head is
    // right-side when bits 6 and 7 of its byte 10 are 0x80, left-side
    // otherwise. Empty lists leave their minimum at the largest and their
    // maximum at the smallest 32-bit value.
    struct StemEntry {
        CStemCursor m_Stem;
        // The stem record in the stave; laying stems out changes only their
        // boxes, so it stays where it is while the layout lives.
        std::uint8_t* m_pStem = nullptr;
        // The head glyph's width; for a rest the stem box's width.
        int m_nHeadWidth = 0;
        // Left-side and right-side head positions in stream order.
        HeadPositions m_aLeft;
        HeadPositions m_aRight;
        long long m_nMin = 0;
        long long m_nMax = 0;
        long long m_nLeftMin = 0;
        long long m_nRightMin = 0;
        long long m_nLeftMax = 0;
        long long m_nRightMax = 0;

        bool HasNotes() const { return !m_aLeft.Empty() || !m_aRight.Empty(); }
        bool AllLeft() const { return !m_aLeft.Empty() && m_aRight.Empty(); }
        bool AllRight() const { return m_aLeft.Empty() && !m_aRight.Empty(); }
        bool BothSides() const { return !m_aLeft.Empty() && !m_aRight.Empty(); }
    };

    // A layout of the chord `chord` stands on (a "vrte" or "grcn"), against
    // the unscaled metrics of its stave. `overlapNotes` is the document
    // option that lets unisons of two voices share a column; `mode` and
    // `flagPosition` go to the per-stem layout.
    CChordLayout(const CChordCursor& chord, bool grace, bool overlapNotes, int mode,
                 int flagPosition);
    // The same against the heads of the chord's stave read already.
    CChordLayout(const CNoteHeads& heads, const CChordCursor& chord, bool grace, bool overlapNotes,
                 int mode, int flagPosition);

    // Appends an entry for the stem: its head width is the head glyph's
    // width, or the stem box's width for a rest.
    void AddStem(const CStemCursor& stem);
    // Fills an entry: the stem, the head width, the positions of its heads
    // by side and their extremes.
    void InitEntry(StemEntry& entry, const CStemCursor& stem, int headWidth) const;
    // Places every stem, first to last.
    void PlaceStems();

    // The x of stem i implied by the earlier stem j (i > j); both indexes
    // within the entries.
    int StemX(int i, int j) const;
    // Stem i's box top lies strictly between stem j's top and bottom, or its
    // bottom does, or it covers stem j's box vertically.
    bool StemsOverlap(int i, int j) const;
    // Both value codes are above 3, or both are 3.
    bool SameHeadKind(int i, int j) const;
    // Stem i's right-side heads and stem j's left-side heads meet in unison.
    bool ShareHeads(int i, int j) const;
    // +u, -u or 0: how far a stem placed right of another moves so that its
    // heads keep their column.
    int ColumnOffset(int i, int j) const;

    const std::vector<StemEntry>& Entries() const { return m_aEntries; }

private:
    const std::uint8_t* stemOf(int i) const;
    LRect boxOf(int i) const;
    int valueOf(int i) const;
    bool pointsUp(int i) const;
    bool pointsDown(int i) const;
    // The head width that moves a stem whose heads lie on both sides.
    int bothSidesShift(int i) const;

    CNoteHeads m_Heads;
    bool m_bGrace;
    int m_nMode;
    bool m_bOverlapNotes;
    int m_nFlagPosition;
    std::vector<StemEntry> m_aEntries;
};
