/*
 * Steps through a stave's records remembering the latest chord and stem, and at each stem tests it
 * against the stem before. When both chords have one stem, the stems may pair and they stand near
 * enough, both chords and both stems get the selected flag, which also keeps them out of a further
 * pair. Nothing is carried from one stave to the next, and the cursor is needed only for the marks
 * on stave, system and page.
 */
#include "score_passes/join_voices_pass.h"

#include "layout/row_kinds.h"
#include "store/cursor_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// Note value code of a whole note: its stem is drawn as none, so it pairs
// with anything, and its box is a head wider than a stem's.
constexpr std::uint8_t kWholeNote = 2;

const SRect& boxOf(const std::uint8_t* record)
{
    return RecordView<VovObject>(record).m_rcBox;
}

int stemsOf(const std::uint8_t* chord)
{
    // The stem count is the low four bits; the high ones are masked off.
    return ChordView(chord).m_bStems & 0x0F;
}

bool isRest(const StemRecord& stem)
{
    return StemNoteCount(stem) == 0;
}

bool marked(const std::uint8_t* record)
{
    return (RecordView<VovObject>(record).m_bFlags & kObjSelected) != 0;
}

} // namespace

CJoinVoicesPass::CJoinVoicesPass(CScore& score, int distance, int flags, int staffSpace)
    : CScorePass(score), m_nDistance(distance), m_nFlags(flags), m_nStaffSpace(staffSpace)
{
}

bool CJoinVoicesPass::pairs(const std::uint8_t* prevStem, const std::uint8_t* stem, int space) const
{
    if ((m_nFlags & kJoinVoicesRule) == 0)
        return true;
    const StemRecord& a = StemView(prevStem);
    const StemRecord& b = StemView(stem);
    const bool apart = (a.m_bShape & kStemDirectionBits) != (b.m_bShape & kStemDirectionBits) ||
                       isRest(a) || isRest(b) || a.m_bValue == kWholeNote ||
                       b.m_bValue == kWholeNote;
    if (!apart)
        return false;
    // The second box is given the first one's left and right edges, so the intersection depends on
    // height alone; side by side, two offset stems might never meet.
    SRect moved = boxOf(stem);
    moved.left = boxOf(prevStem).left;
    moved.right = boxOf(prevStem).right;
    SRect overlap{};
    if (!IntersectSRect(overlap, boxOf(prevStem), moved))
        return true;
    // With a staff space of 8 the limit is 19: stems sharing 18 units of height still pair, stems
    // sharing 19 do not.
    return overlap.bottom - overlap.top < 2 * space + 3;
}

int CJoinVoicesPass::distanceBetween(const std::uint8_t* prevStem, const std::uint8_t* stem) const
{
    const SRect& a = boxOf(prevStem);
    const SRect& b = boxOf(stem);
    const int gap = b.left - a.right;
    if (m_nStaffSpace <= 0)
        return gap;
    // The distance is taken between box centres, less one staff space, and the smaller of that and
    // the plain gap counts. With a staff space of 12, boxes 100 to 112 and 114 to 130 give 122 -
    // 106 - 12 = 4; if the second is a whole note a further 4 comes off, leaving 0 against a gap
    // of 2.
    int m = (b.left + b.right) / 2 - (a.left + a.right) / 2 - m_nStaffSpace;
    for (const std::uint8_t* record : {prevStem, stem})
        if (StemView(record).m_bValue == kWholeNote)
            m -= m_nStaffSpace / 3;
    return std::min(m, gap);
}

void CJoinVoicesPass::markPair(const CursorStream& records, int chord, int stem)
{
    for (const int offset : {m_nPrevChord, m_nPrevStem, chord, stem})
        RecordView<VovObject>(records.m_pStream + offset).m_bFlags |= kObjSelected;
    ScoreCursor* cursor = GetScoreCursor(Context(), m_nCursor);
    cursor->m_pStave[0] |= kNodeSelected;
    cursor->m_pSystem->m_abKept[0] |= kHoldsSelection;
    cursor->m_pPage->m_abKept[0] |= kHoldsSelection;
}

int CJoinVoicesPass::Process()
{
    ForgetPrevious();
    // Marking changes no record's size: the stave is looked up once and its
    // records stepped through as the cursor's iteration steps, without the
    // cursor.
    const CursorStream records = CursorStreamOf(Context(), m_nCursor);
    // Answering 1 lets the walk go on to the next stave.
    if (records.m_pStave == nullptr)
        return 1;
    const int used = records.m_pStave->m_nUsed;
    const int last = records.m_pStave->m_nLastObject;
    const auto at = [&](int offset) -> const std::uint8_t* { return records.m_pStream + offset; };
    const int space = StaffMetricsOf(Context(), m_nCursor, nullptr).m_nSpace;
    int chord = -1;
    for (int record = NextRecordOffset(records.m_pStream, used, last, 0); record >= 0;
         record = NextRecordOffset(records.m_pStream, used, last, record)) {
        if (IsChordTag(at(record))) {
            chord = record;
            continue;
        }
        if (!HasTag(at(record), "stem"))
            continue;
        const int stem = record;
        // The order test m_nPrevChord < chord refuses two stems of one chord. The marked tests
        // keep pairs apart: of three close chords A, B and C, A and B are marked, then B with C is
        // refused, and C may still pair with the chord after it.
        if (m_nPrevStem >= 0 && m_nPrevChord >= 0 && chord >= 0 && m_nPrevChord < chord &&
            stemsOf(at(m_nPrevChord)) == 1 && stemsOf(at(chord)) == 1 &&
            pairs(at(m_nPrevStem), at(stem), space) &&
            distanceBetween(at(m_nPrevStem), at(stem)) <= m_nDistance &&
            !marked(at(m_nPrevChord)) && !marked(at(m_nPrevStem)) && !marked(at(chord)) &&
            !marked(at(stem)))
            markPair(records, chord, stem);
        m_nPrevChord = chord;
        m_nPrevStem = stem;
    }
    return 1;
}
