// COutsideNoteCollector::Add: the heads of one accepted candidate joined to
// a chord of their stave close in x, or a new chord; and the ledger measure
// of a head off the staff.
#include "recognition/localizers/outside_note_collector.h"

#include "recognition/localizers/dynamics_ink.h"
#include "recognition/localizers/localizer.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/line_positions.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A head joins a chord whose centre lies closer than this many head widths.
constexpr int kJoinHeadWidths = 2;
// The ledger count expected beyond the lines between head and staff.
constexpr int kLedgerExtraLines = 2;
constexpr int kLedgerMaxLines = 20;
// The head is widened by a tenth of its width on each side.
constexpr int kLedgerWidenDivisor = 10;
// The searched rows end this many line spacings from the head and from the
// staff.
constexpr double kLedgerHeadMargin = 0.3;
constexpr double kLedgerStaffMargin = 0.5;

bool HasCode(const CLocStem& chord, int code)
{
    for (int i = 0; i < chord.m_nNotes; ++i)
        if (chord.GetNote(i).m_nPos == code)
            return true;
    return false;
}

} // namespace

int COutsideNoteCollector::LedgerMeasure(int stave, int code, const LRect& head) const
{
    if (code >= kNoteBottomLineCode && code <= kNoteTopLineCode)
        return 0;
    const bool above = code > kNoteTopLineCode;
    const int n = above ? (code - kNoteTopLineCode) / 2 : (kNoteBottomLineCode - code) / 2;
    const int expected = std::min(n + kLedgerExtraLines, kLedgerMaxLines);
    const int widen = head.Width() / kLedgerWidenDivisor;
    LRect region = head;
    region.left -= widen;
    region.right = region.left + head.Width() + 2 * widen;
    const StaffRecord* staff = dynamics_ink::StaffOf(m_page, stave);
    if (staff == nullptr)
        return 0;
    const StaffBreakpoint lines = dynamics_ink::LinesAt(*staff, (head.left + head.right) / 2);
    const double s = staff->LineSpacing;
    if (above) {
        region.top = head.top + static_cast<int>(kLedgerHeadMargin * s);
        region.bottom = lines.y[0] - static_cast<int>(kLedgerStaffMargin * s);
    } else {
        region.top = lines.y[kStaffLineCount - 1] + static_cast<int>(kLedgerStaffMargin * s);
        region.bottom = head.bottom - static_cast<int>(kLedgerHeadMargin * s);
    }
    if (region.IsEmpty())
        return 0;
    const CLocStaveParams& params = m_localizer.GetStave(stave).m_Params;
    int staffLines[kStaffLineCount];
    std::copy(std::begin(lines.y), std::end(lines.y), staffLines);
    std::array<int, kLedgerMaxLines + kStaffLineCount> positions{};
    int count = 0;
    int topCode = 0;
    LRect extent{};
    return FindLinePositions(m_page, region, staffLines, positions.data(), count, topCode, extent, expected, nullptr,
                             params);
}

bool COutsideNoteCollector::Add(int stave, const CLedgerNoteRecognizer& recognizer)
{
    if (stave < 0 || stave >= m_nStaves)
        throw CLocExc_BadNumStave(stave);
    const int k = recognizer.GetHeadCount();
    if (k < 1)
        return false;
    auto& chords = m_Chords[static_cast<std::size_t>(stave)];
    const LRect& first = recognizer.GetHead(0).box;
    const int cx = (first.left + first.right) / 2;
    const int reach = kJoinHeadWidths * first.Width();
    for (auto& chord : chords) {
        const int bx = (chord->m_rcBounds.left + chord->m_rcBounds.right) / 2;
        if (std::abs(bx - cx) >= reach)
            continue;
        for (int i = 0; i < k; ++i) {
            const WholeHead& head = recognizer.GetHead(i);
            if (HasCode(*chord, head.code))
                continue;
            chord->AddHeadOnly(head.code, head.box);
            chord->m_nLedger = std::max(chord->m_nLedger, LedgerMeasure(stave, head.code, head.box));
            if (chord->m_rcLedger.IsEmpty())
                chord->m_rcLedger = head.box;
        }
        return true;
    }
    auto chord = std::make_unique<CLocStem>();
    chord->Reset();
    int highest = 0;
    for (int i = 0; i < k; ++i) {
        const WholeHead& head = recognizer.GetHead(i);
        chord->AddHeadOnly(head.code, head.box);
        highest = i == 0 ? head.code : std::max(highest, head.code);
        chord->m_nLedger = LedgerMeasure(stave, highest, head.box);
        chord->m_rcLedger = head.box;
    }
    chords.push_back(std::move(chord));
    return true;
}
