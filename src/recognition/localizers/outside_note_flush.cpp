// COutsideNoteCollector::Flush: the collected chords rid of doubled heads,
// checked against time signatures, measured, given their dots and inserted
// into the staves' stem stores in order of left edge, on the saved page;
// then the stems of each stave that overlap are settled.
#include "recognition/localizers/outside_note_collector.h"

#include "images/recognition_options.h"
#include "recognition/localizers/dynamics_ink.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"
#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/run_reads.h"

#include <cstdlib>

namespace
{

// Heads one step apart whose lefts differ by less than a quarter of a
// head's width are the same head.
constexpr int kDoubledHeadWidthDivisor = 4;
// The dot window starts this many line spacings right of the heads and
// above them, and is this many wide; a dot is 0.2 to 0.7 line spacings.
constexpr double kChordDotGapSpacings = 0.3;
constexpr double kChordDotWindowSpacings = 1.2;
constexpr double kChordDotMinSpacings = 0.2;
constexpr double kChordDotMaxSpacings = 0.7;
// The pending tenuto marks of a chord.
constexpr std::uint32_t kPendingMarks = 0x100 | 0x200;

} // namespace

void COutsideNoteCollector::RemoveDoubledHeads(CLocStem& chord)
{
    chord.OrderNoteHeads();
    const int n = chord.m_nNotes;
    for (int a = 0; a < n - 1; ++a) {
        if (a >= chord.m_nNotes)
            break;
        const CLocNote& head = chord.GetNote(a);
        const int left = head.m_rcHead.left;
        const int width = head.m_rcHead.Width();
        const int code = head.m_nPos;
        for (int b = a + 1; b < n && b < chord.m_nNotes; ++b) {
            const CLocNote& other = chord.GetNote(b);
            if (std::abs(other.m_nPos - code) != 1 || std::abs(other.m_rcHead.left - left) * kDoubledHeadWidthDivisor >= width)
                continue;
            if ((code & 1) == 0) {
                chord.RemoveNote(a);
                break;
            }
            chord.RemoveNote(b);
            ++a;
        }
    }
}

bool COutsideNoteCollector::HoleInsideHead(int stave, const LRect& head) const
{
    const StaffRecord* staff = dynamics_ink::StaffOf(m_page, stave);
    if (staff == nullptr)
        return true;
    const int x = (head.left + head.right) / 2;
    const int middle = (head.top + head.bottom) / 2;
    const RowHole row = HoleInRow(*staff, head, middle);
    if (row != RowHole::None)
        return row == RowHole::Inside;
    // A line through the middle row fills the hole there: the hole is the
    // white above and below the line, read halfway between the line and
    // the box's edge (a fingering's 4 and the sliver of a filled head on a
    // line were boxed as a whole note).
    const PageRun line = ColumnRunAt(m_page, x, middle);
    if (line.start <= head.top || line.end >= head.bottom)
        return true;
    return HoleInRow(*staff, head, (head.top + line.start) / 2) != RowHole::Open &&
           HoleInRow(*staff, head, (line.end + head.bottom) / 2) != RowHole::Open;
}

COutsideNoteCollector::RowHole COutsideNoteCollector::HoleInRow(const StaffRecord& staff,
                                                                const LRect& head, int y) const
{
    const PageRun hole = RowRunAt(m_page, (head.left + head.right) / 2, y);
    if (hole.black)
        return RowHole::None;
    if (hole.start <= head.left || hole.end >= head.right ||
        hole.Width() < kSmallestHole * staff.LineSpacing)
        return RowHole::Inside;
    const int overrun = static_cast<int>(kRimOverrun * staff.LineSpacing);
    const PageRun left = RowRunAt(m_page, hole.start - 1, y);
    const PageRun right = RowRunAt(m_page, hole.end, y);
    const bool open = (left.black && left.start < head.left - overrun) ||
                      (right.black && right.end > head.right + overrun);
    return open ? RowHole::Open : RowHole::Inside;
}

int COutsideNoteCollector::CountDots(int stave, const CLocStem& chord) const
{
    const StaffRecord* staff = dynamics_ink::StaffOf(m_page, stave);
    if (staff == nullptr)
        return 0;
    const CLocStaveParams& params = m_localizer.GetStave(stave).m_Params;
    const double s = staff->LineSpacing;
    const LRect& b = chord.m_rcBounds;
    const int gap = static_cast<int>(kChordDotGapSpacings * s);
    const int window = static_cast<int>(kChordDotWindowSpacings * s);
    SRect rect{static_cast<std::int16_t>(b.right + gap), static_cast<std::int16_t>(b.top - gap),
               static_cast<std::int16_t>(b.right + window), static_cast<std::int16_t>(b.bottom)};
    int dots = 0;
    while (dots < kOutsideChordMaxDots) {
        SRect found{};
        const int x = FindDotInRect(m_page, rect, params.GetTrBuf(kDotRowsTransferBuffer),
                                    params.GetTrBuf(kDotEdgesTransferBuffer), static_cast<int>(kChordDotMinSpacings * s),
                                    static_cast<int>(kChordDotMaxSpacings * s), 0, found) &
                      0xffff;
        if (x <= rect.left)
            break;
        // A figure reaching back into the heads' box is a head's own ink (a
        // whole note's rim cut off at its hole), not a dot.
        if (found.left > b.right)
            ++dots;
        rect.left = static_cast<std::int16_t>(x);
        rect.right = static_cast<std::int16_t>(x + window);
    }
    return dots;
}

bool COutsideNoteCollector::Flush()
{
    if (m_Chords.empty())
        return false;
    const bool saved = m_localizer.HasSavedPage();
    if (saved) {
        m_localizer.SwapPageImage();
        m_localizer.Mask().RebuildRle();
    }
    const bool bowings = (m_localizer.Settings().m_wFlags & kRecBowings) != 0;
    for (int i = 0; i < m_nStaves; ++i) {
        for (auto& chord : m_Chords[static_cast<std::size_t>(i)]) {
            try {
                CLocStave& stave = m_localizer.GetStave(i);
                const CLocStaveParams& params = stave.m_Params;
                RemoveDoubledHeads(*chord);
                // On the page as scanned, a "hole" open into another sign
                // was no head's.
                for (int n = chord->m_nNotes - 1; n >= 0; --n)
                    if (!HoleInsideHead(i, chord->GetNote(n).m_rcHead))
                        chord->RemoveNote(n);
                if (chord->m_nNotes == 0)
                    continue;
                LRect bounds = chord->m_rcBounds;
                if (m_localizer.FindTimeSignatureAt(bounds))
                    continue;
                chord->OrderNoteHeads();
                chord->FindAccidentals(m_page, params, 0);
                chord->FindNoteMarks(m_page, params, bowings);
                chord->m_nDots = CountDots(i, *chord);
                if ((chord->m_dwMarks & kPendingMarks) != 0)
                    chord->MatchPendingMarks(chord->m_rcLedger, params);
                chord->UpdateBounds(1);
                // The store keeps its stems rightmost first: the chord goes
                // after every stem whose left edge is not smaller.
                int at = 0;
                while (at < stave.GetStemCount() && stave.GetStem(at).m_rcStem.left >= chord->m_rcStem.left)
                    ++at;
                try {
                    stave.InsertStemAt(at, *chord);
                    m_localizer.CrossLinks().ShiftStemNumbers(i, at, 0);
                } catch (const CLocExc&) {
                    // The stave's store is full: the chord is not inserted.
                }
            } catch (const CLocExc&) {
                // This chord is dropped; the next one follows.
            }
        }
    }
    // The inserted chords may overlap the stems already in their staves.
    ResolveOverlappingStems(m_localizer, m_page);
    if (saved) {
        m_localizer.SwapPageImage();
        m_localizer.Mask().RebuildRle();
    }
    return true;
}
