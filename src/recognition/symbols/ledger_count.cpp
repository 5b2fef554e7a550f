// The ledger lines between a whole-note head and the staff: counted by the
// stem search's line finder in a window from just inside the head's outer
// edge to half a space outside the staff, and held against the number the
// head's position code needs.

#include "recognition/symbols/ledger_note_recognizer.h"

#include "recognition/symbols/line_positions.h"

#include <algorithm>
#include <array>

namespace
{

// Codes from the space under the staff to the space over it need no
// ledger line.
constexpr int kNoLedgerLow = 127;
constexpr int kNoLedgerHigh = 137;
// The window reaches 0.3 spacings into the head and stops half a space
// outside the staff (spacings); it is widened by a tenth of the head's
// width on each side.
constexpr double kWindowIntoHead = 0.3;
constexpr double kWindowOffStaff = 0.5;
constexpr int kWindowWidenShare = 10;
// The line finder may list e / 2 + 2 lines, at most 20.
constexpr int kLinePlacesBias = 2;
constexpr int kLinePlacesMax = 20;

} // namespace

int CLedgerNoteRecognizer::CountLedgerLines(const LRect& box, int code) const
{
    const bool above = code > kNoteTopLineCode;
    const int e = above ? code - kNoteTopLineCode : kNoteBottomLineCode - code;
    if (e <= 0 || m_pParams == nullptr)
        return 0;
    const StaffBreakpoint lines = LinesAt((box.left + box.right) / 2);
    const int widen = box.Width() / kWindowWidenShare;
    const int into = static_cast<int>(kWindowIntoHead * m_nSpacing);
    const int off = static_cast<int>(kWindowOffStaff * m_nSpacing);
    const LRect window = above ? LRect{box.left - widen, box.top + into, box.right + widen, lines.y[0] - off}
                               : LRect{box.left - widen, lines.y[kStaffLineCount - 1] + off, box.right + widen,
                                       box.bottom - into};
    std::array<int, kLinePlacesMax> positions{};
    int count = 0;
    int topCode = 0;
    LRect extent;
    const int capacity = std::min(e / 2 + kLinePlacesBias, kLinePlacesMax);
    return FindLinePositions(m_page, window, lines.y, positions.data(), count, topCode, extent, capacity, nullptr,
                             *m_pParams);
}

bool CLedgerNoteRecognizer::CheckLedgerCount(const LRect& box, int code) const
{
    if (code >= kNoLedgerLow && code <= kNoLedgerHigh)
        return true;
    const int needed = code > kNoteTopLineCode ? (code - kNoteTopLineCode) / 2 : (kNoteBottomLineCode - code) / 2;
    return CountLedgerLines(box, code) == needed;
}
