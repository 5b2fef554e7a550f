// Arpeggios through several staves joined stave by stave.

#include "recognition/driver/arpeggio_links.h"

#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

namespace
{

// Where a cursor stood: its packed position and the offset of its current
// object; put back when it goes.
class CCursorPlace
{
public:
    // Reads the position and the object offset before the caller moves the cursor, so this has to
    // be constructed ahead of the first selection.
    CCursorPlace(CScore& score, int cursor)
        : m_score(score), m_cursor(cursor), m_position(score.GetScorePos(cursor)),
          m_offset(GetObjectOffset(score.GetContext(), cursor))
    {
    }
    // The position goes back first, because the offset counts within the stave selected there. A
    // negative offset means there was no current object to return to.
    ~CCursorPlace()
    {
        m_score.SelectScorePos(m_cursor, m_position);
        if (m_offset >= 0)
            GoToObject(m_score.GetContext(), m_cursor, m_offset);
    }
    // A copy would put the cursor back a second time, possibly after it had been moved on purpose.
    CCursorPlace(const CCursorPlace&) = delete;
    CCursorPlace& operator=(const CCursorPlace&) = delete;

private:
    CScore& m_score;
    int m_cursor;
    ScorePos m_position;
    int m_offset;
};

// The low byte of a position is the stave, so swapping it keeps the same system. Success is tested
// against the refusal because a mask of 0, when that stave was already selected, is a valid
// result.
bool SelectStaveOfSystem(CScore& score, int cursor, ScorePos system, int stave)
{
    // The result is the mask of the levels that changed, or the refusal.
    return score.SelectScorePos(cursor, (system & ~ScorePos{0xff}) | static_cast<ScorePos>(stave)) != kPosRefused;
}

ArpeggioRecord* AsArpeggio(std::uint8_t* record)
{
    return record != nullptr && GetObjectType(record) == OT_ARPG ? reinterpret_cast<ArpeggioRecord*>(record)
                                                                 : nullptr;
}

// The first arpeggio record with the id in the stave selected at the
// cursor, made current; null when none.
ArpeggioRecord* FindInStave(ScoreContext* context, int cursor, int id)
{
    for (std::uint8_t* record = FirstObject(context, cursor); record != nullptr; record = NextObject(context, cursor))
        if (ArpeggioRecord* arpeggio = AsArpeggio(record); arpeggio != nullptr && arpeggio->m_wId == id)
            return arpeggio;
    return nullptr;
}

} // namespace

// Looks in the system where cursor 0 stands and returns the record's offset in that stave, or -1
// for a stave out of range, a refused selection or no match.
int FindArpeggioById(CScore& score, int id, int stave)
{
    ScoreContext* context = score.GetContext();
    const CCurrentScoreScope current(score.GetHeader());
    if (stave < 0 || stave >= GetStaveCount(context, 0))
        return -1;
    CCursorPlace place(score, 0);
    if (!SelectStaveOfSystem(score, 0, score.GetScorePos(0), stave))
        return -1;
    // The offset is read while the cursor is still on the record; the place is put back after the
    // return value is made.
    return FindInStave(context, 0, id) != nullptr ? GetObjectOffset(context, 0) : -1;
}

// Goes down the system pair by pair and joins arpeggios that carry the same id in neighbouring
// staves. Cursor 0 walks the lower stave while the work cursor searches the upper one, so the
// search does not disturb the walk.
int LinkArpeggios(CScore& score)
{
    ScoreContext* context = score.GetContext();
    const CCurrentScoreScope current(score.GetHeader());
    const int n = GetStaveCount(context, 0);
    if (n <= 1)
        return 1;
    CCursorPlace place(score, 0);
    CCursorPlace work(score, kWorkCursor);
    const ScorePos system = score.GetScorePos(0);
    SelectStaveOfSystem(score, 0, system, 0);
    SPoint upper = score.GetStaveOrigin(0);
    for (int e = 1; e < n; ++e) {
        SelectStaveOfSystem(score, 0, system, e);
        SelectStaveOfSystem(score, kWorkCursor, system, e - 1);
        const SPoint lower = score.GetStaveOrigin(0);
        for (int offset = GoToObject(context, 0, 0); offset >= 0; offset = NextObjectOffset(context, 0)) {
            ArpeggioRecord* below = AsArpeggio(GetCurrentObject(context, 0));
            ArpeggioRecord* above = below != nullptr ? FindInStave(context, kWorkCursor, below->m_wId) : nullptr;
            if (above == nullptr)
                continue;
            // A link names its two staves only. In a run through staves 0, 1 and 2 the middle
            // record is written twice and ends with 1 and 2, while the top one keeps 0 and 1.
            for (ArpeggioRecord* record : {above, below}) {
                record->m_bFirstStave = static_cast<std::uint8_t>(e - 1);
                record->m_bLastStave = static_cast<std::uint8_t>(e);
            }
            SRect& a = above->m_Header.m_rcBox;
            SRect& b = below->m_Header.m_rcBox;
            // Both boxes get the same sides, the mean of the two: lefts of 100 and 110 both become
            // 105.
            const auto left = static_cast<std::int16_t>((a.left + b.left) / 2);
            const auto right = static_cast<std::int16_t>((a.right + b.right) / 2);
            a.left = b.left = left;
            a.right = b.right = right;
            // Boxes are measured from their own stave's origin, so an edge taken from the other
            // stave is shifted by the distance between them. With origins at 1000 and 1400, a
            // lower bottom of 50 becomes 450 in the upper box, and an upper top of -20 becomes
            // -420 in the lower one.
            a.bottom = static_cast<std::int16_t>(b.bottom + lower.y - upper.y);
            b.top = static_cast<std::int16_t>(a.top + upper.y - lower.y);
        }
        // The lower stave is the upper one of the next pair, so its origin is carried over.
        upper = lower;
    }
    return 1;
}
