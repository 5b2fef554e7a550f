#pragma once
// The localizer's candidate lists of symbols that are not stems: regions,
// clefs, key and time signatures, rests and barlines, each with its item
// record and its add operation. Rectangles are page pixels, right and
// bottom exclusive.

#include "recognition/localizers/loc_list.h"

#include <array>
#include <cstdint>

// Key signatures keep at most this many accidental rectangles.
inline constexpr int kKeyAccidentalRects = 8;
// A time signature keeps at most this many rectangles (its digits, over the
// staves of a system).
inline constexpr int kTimeSignatureRects = 36;
// Region list B: a new rectangle within this many pixels of a stored one on
// every edge is the same region.
inline constexpr int kRegionSameDistance = 5;
// Region list B grows each rectangle by this many pixels right and down.
inline constexpr int kRegionGrowth = 3;
// A clef of a code whose low four bits are 1 is marked a sixth of its height
// taller on each side; the known regions are looked up a sixth higher.
inline constexpr int kClefMarkGrowthDivisor = 6;
inline constexpr int kRegionRaiseDivisor = 6;
inline constexpr int kClefGrownKind = 1;
// The rest class of FindRestOfKind5.
inline constexpr int kRestKind5 = 5;

// Region lists A, B and C: items are {stave or value, rectangle}.
class CLocRegionList : public CLocItemList<CLocItem>
{
public:
    // Appends {stave, rect} (region list A).
    void AddRegion(int stave, const LRect& rect);
    // Appends {value, rect grown 3 right and down} unless a stored item
    // differs from `rect` by less than 5 in each of its four values (region
    // list B).
    void AddKnownRegion(int value, const LRect& rect);
    // Regions are not ordered and not written.
    void Sort() override {}
    void WriteToSystem(ScoreContext*, int, IScoreHost*) override {}
};

// Clef and rest items: {stave, rect, code}; the code's low byte is the clef
// code or rest class.
struct CLocCodeItem : CLocItem {
    std::int32_t m_nCode = 0;
};

class CLocCodeList : public CLocItemList<CLocCodeItem>
{
public:
    void AddItem(int stave, const LRect& rect, int code);
};

class CLocClefList : public CLocCodeList
{
public:
    // Inserts clef i at (its left, its middle row) with its code's low byte.
    // A clef change (bit 7) is then placed by its glyph; a start clef keeps
    // the recognised box, moved left to just before the stave's clef column
    // when it starts right of it. The clef's offset, or a negative result.
    int ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score) override;
    // A clef whose code byte is not negative and whose low four bits are 1
    // is marked a sixth of its height taller above and below.
    void MarkOnMask(CLocPageMask& mask) const override;
};

class CLocalizer;

class CLocRestList : public CLocCodeList
{
public:
    // The localizer whose stave parameters and page the rests are measured
    // on when they are written; null: written without dots and marks.
    explicit CLocRestList(const CLocalizer* localizer = nullptr) : m_pLocalizer(localizer) {}
    // Inserts rest i at its centre, then gives it the dots right of it and a
    // fermata found over or under it, its box from the page (a whole or half
    // rest snapped to its staff line) and its chord the box.
    int ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score) override;
    // The first rest of class 5 (low four bits) touching `rect`; null when none.
    CLocCodeItem* FindOfKind5(const LRect& rect) const;

private:
    const CLocalizer* m_pLocalizer;
};

struct CLocKeySignatureItem : CLocItem {
    std::int32_t m_bFlats = 0; // the kind flag: flats when set
    std::int32_t m_nCount = 0; // accidental rectangles kept
    std::array<LRect, kKeyAccidentalRects> m_rcAcc{};
};

class CLocKeySignatureList : public CLocItemList<CLocKeySignatureItem>
{
public:
    // A new item of the first min(count, 8) of `rects`, its bounding
    // rectangle their union (rects[0] when count is 0 or less).
    void Add(int stave, int flats, int count, const LRect* rects);
    // Inserts key i at its left (flats or sharps, its count) and places its
    // accidentals. The key's offset, or a negative result.
    int ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score) override;
    // Each stave's keys from left to right: a change to no accidentals (the
    // naturals of a cancellation alone) is kept only with the key it cancels
    // before it.
    void WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score) override;
    // Each accidental rectangle.
    void MarkOnMask(CLocPageMask& mask) const override;
};

struct CLocTimeSignatureItem : CLocItem {
    std::int32_t m_nValue1 = 0; // numerator or 0
    std::int32_t m_nValue2 = 0; // denominator, or the symbol code 2 or 4
    std::int32_t m_nRects = 0;
    std::array<LRect, kTimeSignatureRects> m_rcDigits{};
};

class CLocTimeSignatureList : public CLocItemList<CLocTimeSignatureItem>
{
public:
    // `start` set (a system's first stave): a new item, unless the stave's
    // last item has the same values (no change: the signature in force read
    // again from a later barline block, or something read as it), which
    // drops it and the rectangles that continue it. `start` clear: joins the
    // open item when its values are the same, else is dropped. A later
    // system's signature is its own item even when its values equal the one
    // before: joined to it, it would be written into staves of the earlier
    // system that do not exist, and lost.
    void Add(int start, int stave, const LRect& rect, int value1, int value2);
    void RemoveAll() override;
    // Inserts time signature i into its system at the centre of its first
    // rectangle, each further rectangle's centre giving the column of the
    // next stave. Nothing for an item without rectangles.
    int ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score) override;
    // Each rectangle.
    void MarkOnMask(CLocPageMask& mask) const override;

private:
    bool inForce(int stave, int value1, int value2) const;

    // The item that rectangles without `start` join; -1 while none is open.
    int m_nOpen = -1;
};

class CLocBarlineList : public CLocItemList<CLocItem>
{
public:
    // Inserts in (stave, left) order, before items of the same stave and left.
    void Add(int stave, const LRect& rect);
};
