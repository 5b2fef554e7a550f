/*
 * Spreads the stems of one chord sideways so that heads of different voices stay apart.
 * LayoutStems on the chord cursor builds a CChordLayout, hands it the stems through AddStem and
 * then calls PlaceStems once. An entry caches its head width and its head positions by side, while
 * boxes, value codes and directions are read from the stem record at each use. PlaceStems lays out
 * each stem before the next is measured against it, so the result depends on the order of the
 * stems. In the tests between heads a larger position is a higher one.
 */
#include "chord_layout.h"

#include "platform/vov_document_block.h"
#include "records/chord_records.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <climits>

namespace
{

// Both masks cut bytes that carry more than one thing: bits 6 and 7 of a note's placement byte
// give the side, bits 0 to 5 of a stem's byte 19 the voice.
constexpr std::uint8_t kSideBits = 0xC0;
constexpr std::uint8_t kVoiceBits = 0x3F;

} // namespace

bool CChordCursor::LayoutStems(int mode, int flagPosition)
{
    return LayoutStems(CNoteHeads(GetContext(), m_nCursor), mode, flagPosition);
}

// Returns false and moves nothing when the cursor is on no chord or is detached; a chord without
// stems still gives true.
bool CChordCursor::LayoutStems(const CNoteHeads& heads, int mode, int flagPosition)
{
    const std::uint8_t* chord = GetChord();
    if (chord == nullptr || IsDetached())
        return false;
    CChordLayout layout(heads, *this, HasTag(chord, "grcn"), g_VovDocBlock.OverlapNotes(), mode,
                        flagPosition);
    // The walk starts with 0 and goes on with 0x7FFF until a negative offset comes back. All stems
    // must be added before PlaceStems, which passes over the entries once.
    for (int stem = NextStem(0); stem >= 0; stem = NextStem(0x7FFF))
        layout.AddStem(CStemCursor(m_pScore, m_nCursor, stem));
    layout.PlaceStems();
    return true;
}

CChordLayout::CChordLayout(const CChordCursor& chord, bool grace, bool overlapNotes, int mode,
                           int flagPosition)
    : CChordLayout(CNoteHeads(chord.GetContext(), chord.GetCursor()), chord, grace, overlapNotes,
                   mode, flagPosition)
{
}

CChordLayout::CChordLayout(const CNoteHeads& heads, const CChordCursor& chord, bool grace,
                           bool overlapNotes, int mode, int flagPosition)
    : m_Heads(heads), m_bGrace(grace), m_nMode(mode), m_bOverlapNotes(overlapNotes),
      m_nFlagPosition(flagPosition)
{
    // Room for the stems the chord record counts (its low nibble), so that
    // adding them allocates once.
    if (const std::uint8_t* record = chord.GetChord())
        m_aEntries.reserve(ChordView(record).m_bStems & 0x0F);
}

void CChordLayout::AddStem(const CStemCursor& stem)
{
    const std::uint8_t* record = stem.GetStem();
    if (record == nullptr)
        return;
    int width = 0;
    // A rest has no head glyph to measure, so its width comes from the box it already has; the
    // stem must therefore have been laid out once before it is added.
    if (StemNoteCount(StemView(record)) == 0) {
        width = ToLRect(reinterpret_cast<const VovObject*>(record)->m_rcBox).Width();
    } else {
        width = m_Heads.SizeOf(m_Heads.GlyphsOf(StemView(record).m_bValue, m_bGrace).m_nHead).cx;
    }
    StemEntry entry;
    InitEntry(entry, stem, width);
    m_aEntries.push_back(std::move(entry));
}

void CChordLayout::InitEntry(StemEntry& entry, const CStemCursor& stem, int headWidth) const
{
    entry.m_Stem = stem;
    entry.m_pStem = stem.GetStem();
    entry.m_nHeadWidth = headWidth;
    entry.m_aLeft.Clear();
    entry.m_aRight.Clear();
    // These start values let a side without heads pass or fail range tests without a separate
    // check. The fields are long long so that adding or subtracting a step from INT_MAX or INT_MIN
    // cannot overflow.
    entry.m_nMin = entry.m_nLeftMin = entry.m_nRightMin = INT_MAX;
    entry.m_nMax = entry.m_nLeftMax = entry.m_nRightMax = INT_MIN;
    stem.VisitNotes([&entry](const std::uint8_t* note) {
        const int position = NoteView(note).m_bPosition;
        const bool right = (NoteView(note).m_bPlacement & kSideBits) == kHeadRightOfStem;
        (right ? entry.m_aRight : entry.m_aLeft).Add(position);
        long long& sideMin = right ? entry.m_nRightMin : entry.m_nLeftMin;
        long long& sideMax = right ? entry.m_nRightMax : entry.m_nLeftMax;
        sideMin = std::min<long long>(sideMin, position);
        sideMax = std::max<long long>(sideMax, position);
        entry.m_nMin = std::min<long long>(entry.m_nMin, position);
        entry.m_nMax = std::max<long long>(entry.m_nMax, position);
    });
}

// Points at the live record, so a box read through it reflects the layout of that stem done a
// moment ago in PlaceStems.
const std::uint8_t* CChordLayout::stemOf(int i) const
{
    return m_aEntries[static_cast<std::size_t>(i)].m_pStem;
}

LRect CChordLayout::boxOf(int i) const
{
    return ToLRect(reinterpret_cast<const VovObject*>(stemOf(i))->m_rcBox);
}

int CChordLayout::valueOf(int i) const
{
    return stemOf(i)[16];
}

// Up and down are tested separately, not as opposites: a stem with neither bit set gets past rules
// 1 to 5 of StemX and is left to rule 6 or the fallback.
bool CChordLayout::pointsUp(int i) const
{
    return (stemOf(i)[18] & kStemUp) != 0;
}

bool CChordLayout::pointsDown(int i) const
{
    return (stemOf(i)[18] & kStemDown) != 0;
}

int CChordLayout::bothSidesShift(int i) const
{
    const StemEntry& e = m_aEntries[static_cast<std::size_t>(i)];
    return e.BothSides() && (pointsDown(i) || valueOf(i) < kValueHalf) ? e.m_nHeadWidth : 0;
}

void CChordLayout::PlaceStems()
{
    if (m_aEntries.empty())
        return;
    // Read before the loop, because laying out stem 0 may change its box, and later stems that
    // overlap nothing still start from this left edge.
    const int first = boxOf(0).left;
    for (int i = 0; i < static_cast<int>(m_aEntries.size()); ++i) {
        bool overlapped = false;
        int x = first;
        for (int j = 0; j < i; ++j) {
            if (!StemsOverlap(i, j))
                continue;
            const int candidate = StemX(i, j);
            // The first candidate replaces the default even when it is smaller, which lets a
            // shared unison go left of the first stem; after that the largest wins. With first 40,
            // a lone candidate of 36 gives 36, while 36 and 52 give 52.
            x = overlapped ? std::max(x, candidate) : candidate;
            overlapped = true;
        }
        x += bothSidesShift(i);
        m_aEntries[static_cast<std::size_t>(i)].m_Stem.LayoutStemIn(m_Heads, m_bGrace, x, m_nMode,
                                                                     m_nFlagPosition);
    }
}

// Touching edges do not count: boxes 10..30 and 30..50 are apart. Equal boxes fail both strict
// tests and are caught by the last one.
bool CChordLayout::StemsOverlap(int i, int j) const
{
    const LRect a = boxOf(i);
    const LRect b = boxOf(j);
    return (b.top < a.top && a.top < b.bottom) || (b.top < a.bottom && a.bottom < b.bottom) ||
           (a.top <= b.top && a.bottom >= b.bottom);
}

// Codes below kValueHalf match nothing, not even each other, so two whole notes never share a
// column by rule 1.
bool CChordLayout::SameHeadKind(int i, int j) const
{
    const int a = valueOf(i);
    const int b = valueOf(j);
    return (a > kValueHalf && b > kValueHalf) || (a == kValueHalf && b == kValueHalf);
}

// Both lists must run from high to low. With right {9, 7, 4} and left {12, 9, 7}, the 12 and the 4
// are skipped and 9, 7 match on both sides, so the result is true.
bool CChordLayout::ShareHeads(int i, int j) const
{
    const StemEntry& si = m_aEntries[static_cast<std::size_t>(i)];
    const StemEntry& sj = m_aEntries[static_cast<std::size_t>(j)];
    const std::span<const int> right = si.m_aRight.Span();
    const std::span<const int> left = sj.m_aLeft.Span();
    if (right.empty() || left.empty() || si.m_nRightMax < sj.m_nLeftMin)
        return false;
    // The first of j's left heads not above i's highest right head, and the
    // last of i's right heads not below j's lowest left head.
    std::size_t k = 0;
    // The extra step keeps a neighbouring head from being skipped: with a highest right head of 9,
    // a left head at 10 stops the search and the test below refuses the unison.
    while (k < left.size() && left[k] > si.m_nRightMax + 1)
        ++k;
    if (k == left.size() || left[k] != si.m_nRightMax)
        return false;
    std::size_t m = right.size();
    while (m > 0 && right[m - 1] < sj.m_nLeftMin - 1)
        --m;
    if (m == 0 || right[m - 1] != sj.m_nLeftMin)
        return false;
    const std::size_t shared = m;
    // The overlapping runs must have equal length, which also keeps left[k + t] within its list.
    if (left.size() - k != shared)
        return false;
    for (std::size_t t = 0; t < shared; ++t)
        if (left[k + t] != right[t])
            return false;
    return true;
}

int CChordLayout::ColumnOffset(int i, int j) const
{
    const StemEntry& si = m_aEntries[static_cast<std::size_t>(i)];
    const StemEntry& sj = m_aEntries[static_cast<std::size_t>(j)];
    const int unit = m_Heads.Metrics().m_nZoomUnit;
    if (!si.HasNotes() || !sj.HasNotes() || valueOf(i) < kValueHalf || valueOf(j) < kValueHalf)
        return 0;
    // A stem j with heads on both sides is treated like one with right heads only: i moves back by
    // a unit unless all its heads are on the right.
    if (sj.AllLeft())
        return si.AllRight() ? unit : 0;
    return si.AllRight() ? 0 : -unit;
}

// The rules are tried in order and the first that matches decides, so moving one changes results.
// Those that return left or left + wj let the two stems overlap sideways because their heads are
// clear of each other.
int CChordLayout::StemX(int i, int j) const
{
    const StemEntry& si = m_aEntries[static_cast<std::size_t>(i)];
    const StemEntry& sj = m_aEntries[static_cast<std::size_t>(j)];
    const LRect box = boxOf(j);
    const int left = box.left;
    const int wj = sj.m_nHeadWidth;
    const int unit = m_Heads.Metrics().m_nZoomUnit;
    const int ci = valueOf(i);
    const int cj = valueOf(j);
    const bool iUp = pointsUp(i);
    const bool iDown = pointsDown(i);
    const bool jUp = pointsUp(j);
    const bool jDown = pointsDown(j);
    // ColumnOffset is 0 when either stem is a rest, so a rest always ends exactly at the right
    // edge of box j.
    const int fallback = box.right + ColumnOffset(i, j);
    if (!si.HasNotes() || !sj.HasNotes())
        return fallback;

    // 1. A unison of a down voice and an up voice shares the head column.
    if (m_bOverlapNotes && SameHeadKind(i, j) && iUp && jDown && ShareHeads(i, j))
        return left - unit + bothSidesShift(j);
    // 2. j down, i up: i's heads lie clear above j's.
    if (jDown && iUp &&
        ((sj.m_nMax < si.m_nMax && sj.m_nMax + 1 < si.m_nMin) ||
         (si.BothSides() && sj.BothSides() && sj.m_nLeftMax < si.m_nLeftMin - 1 &&
          sj.m_nRightMax < si.m_nRightMin - 1) ||
         (si.AllLeft() && sj.m_nLeftMax < si.m_nLeftMin - 1)))
        return left;
    // 3. j up, i down: i's heads lie clear below j's.
    if (jUp && iDown) {
        // Clear means at least two steps apart: with j's lowest head at 8, i's highest may be 6
        // but not 7, since a second would collide.
        if (si.m_nMin < sj.m_nMin && si.m_nMax < sj.m_nMin - 1)
            return left;
        if (sj.BothSides()) {
            // The sides are compared separately, as each is its own column; the full ranges of the
            // two stems may interleave.
            if (si.BothSides() && si.m_nLeftMax < sj.m_nLeftMin - 1 &&
                si.m_nRightMax < sj.m_nRightMin - 1)
                return left;
            if (si.AllRight() && si.m_nRightMax < sj.m_nRightMin - 1)
                return left + wj;
        }
    }
    // 4. Two stems of one direction whose heads lie on one side, clear of
    //    each other, keep two units apart.
    if (cj <= kValueQuarter &&
        ((iUp && jUp && sj.AllLeft() && si.m_nLeftMax < sj.m_nLeftMin - 1) ||
         (iDown && jDown && si.AllRight() && si.m_nRightMax < sj.m_nRightMin - 1)))
        return left + 2 * unit + bothSidesShift(j);
    // 5. Stems of quarters and halves more than a few steps apart.
    if (ci > kValueWhole && cj > kValueWhole) {
        if (ci <= kValueQuarter && iDown && jUp) {
            // Here the voices cross: i points down yet lies above j. A lowest head of 20 against
            // 12 differs by 8 and passes the first limit; when j has heads on both sides the
            // difference must be at least 9.
            if (si.AllRight() && ((sj.AllLeft() && si.m_nRightMin - sj.m_nLeftMax > 7) ||
                                  (sj.BothSides() && si.m_nRightMin - sj.m_nLeftMax > 8)))
                return left;
            if (si.BothSides() && cj <= kValueQuarter && sj.BothSides() &&
                si.m_nLeftMin - sj.m_nRightMax > 7)
                return left + wj;
        }
        // The mirrored crossing: i points up from below j. Whether j's heads are all right or on
        // both sides decides between left and left + wj; the limits are the same.
        if (cj <= kValueQuarter && iUp && jDown) {
            if (sj.AllRight() && ((si.AllLeft() && sj.m_nRightMin - si.m_nLeftMax > 7) ||
                                  (si.BothSides() && sj.m_nRightMin - si.m_nLeftMax > 8)))
                return left;
            if (sj.BothSides() && ((si.AllLeft() && sj.m_nRightMin - si.m_nLeftMax > 7) ||
                                   (si.BothSides() && sj.m_nRightMin - si.m_nLeftMax > 8)))
                return left + wj;
        }
    }
    // 6. A whole or double whole note of another voice beside a clear stem.
    if ((stemOf(i)[19] & kVoiceBits) != (stemOf(j)[19] & kVoiceBits)) {
        // Sharing the left edge needs j's stem not to point towards i: not down when i lies below,
        // not up when i lies above.
        if ((ci == kValueDoubleWhole || ci == kValueWhole) && ((si.m_nMax + 1 < sj.m_nMin && !jDown) ||
                                     (sj.m_nMax < si.m_nMin - 1 && !jUp)))
            return left;
        // The same test with the roles exchanged: j is the long note and i's stem must not point
        // towards it.
        if ((cj == kValueDoubleWhole || cj == kValueWhole) && ((sj.m_nMax + 1 < si.m_nMin && !iDown) ||
                                     (si.m_nMax < sj.m_nMin - 1 && !iUp)))
            return left;
    }
    // 7. Otherwise right of stem j.
    return fallback;
}
