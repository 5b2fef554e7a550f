// The notes under each tie pair of the page whose first note is not yet
// tied, tied now: a "tieb"/"tie-" pair of records between the chords of
// two notes of one staff position.

#include "recognition/localizers/line_symbols.h"

#include "layout/tie_notes.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stem_walks.h"

#include <algorithm>

namespace
{

// A tie at least 0.8 of an open slur's width is that slur itself (share).
constexpr double kTieIsSlur = 0.8;

// Only the high half of the byte counts here, so 0x10 reads as tied and 0x03 as still free to
// become a first note.
bool TiedAtStart(const std::uint8_t* note)
{
    return (NoteView(note).m_bTies >> 4) != 0;
}

int BoxWidth(const std::uint8_t* record)
{
    const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
    return box.right - box.left;
}

// The walk of one stave, as the steps of TieNotes name its state.
class CTiePairWalk
{
public:
    CTiePairWalk(CLineSymbolSet& set, ScoreContext* context, int cursor, IScoreHost& score)
        : m_set(set), m_pContext(context), m_nCursor(cursor), m_score(score)
    {
    }

    void Run()
    {
        std::uint8_t* o = FirstObject(m_pContext, m_nCursor);
        while (o != nullptr) {
            const int offset = GetObjectOffset(m_pContext, m_nCursor);
            const int resume = Visit(o, offset);
            // The walk lands on the resume record and NextObject below steps past it, so a chord
            // is read again from the record after its stem and that stem does not reset the state.
            if (resume >= 0) {
                GoToObject(m_pContext, m_nCursor, resume);
            }
            o = NextObject(m_pContext, m_nCursor);
        }
    }

private:
    // Forgets the tie and its two notes but keeps the group stem, the position range and the open
    // slur, which outlive a single tie.
    void ClearTie()
    {
        m_nTieStart = -1;
        m_nTieId = -1;
        m_bEndSeen = false;
        m_nFirst = -1;
        m_nSecond = -1;
        m_bStemAfterTie = false;
    }

    int NoteCountOfGroup() const
    {
        if (m_nGroupStem < 0)
            return 0;
        return StemNoteCount(StemView(GetObjectStream(m_pContext, m_nCursor) + m_nGroupStem));
    }

    // The record offset to go on from, or -1 to go on from here.
    int Visit(std::uint8_t* o, int offset)
    {
        if (HasTag(o, "stem")) {
            // A stem opens a new group unless a tie without its end already has a first note. In
            // that case it is the chord the tie leads to, and m_nGroupStem stays on the first
            // chord so that Tie can send the walk back there.
            if (m_nTieStart < 0 || m_bEndSeen || m_nFirst < 0) {
                ClearTie();
                m_nGroupStem = offset;
            } else {
                m_bStemAfterTie = true;
            }
            m_nSecond = -1;
            m_nLowest = 255;
            m_nHighest = -1;
            m_nCount = NoteCountOfGroup();
            return -1;
        }
        if (HasTag(o, "not~")) {
            const int position = NoteView(o).m_bPosition;
            m_nLowest = std::min(m_nLowest, position);
            m_nHighest = std::max(m_nHighest, position);
            bool taken = false;
            // No open tie is asked for, so the first note may come before or after its "tieb"
            // record.
            if (m_nFirst < 0) {
                if (!TiedAtStart(o)) {
                    m_nFirst = offset;
                    m_nFirstPosition = position;
                    taken = true;
                }
            } else if (m_bStemAfterTie && m_nSecond < 0 && position == m_nFirstPosition) {
                // The second note needs a stem after the tie's start and the first note's
                // position. If the end record was already read, the tie is made here, otherwise
                // the "tie-" record makes it.
                m_nSecond = offset;
                taken = true;
                if (m_bEndSeen)
                    return Tie(offset);
            }
            // Notes not chosen use up the group's count. With a count of 2, two of them bring it
            // to 0 and a third to -1, which drops the open tie.
            if (!m_bStemAfterTie && !taken && --m_nCount < 0) {
                m_nTieStart = -1;
                m_nTieId = -1;
            }
            return -1;
        }
        if (HasTag(o, "tieb")) {
            // One tie is followed at a time. A further "tieb" is passed over, since the end record
            // is matched by the id kept here.
            if (m_nTieStart < 0) {
                m_nTieStart = offset;
                m_nTieId = CurveView(o).m_wId;
                m_nTieWidth = BoxWidth(o);
            }
            return -1;
        }
        if (HasTag(o, "slur")) {
            m_bSlurOpen = true;
            m_nSlurWidth = BoxWidth(o);
            return -1;
        }
        if (HasTag(o, "slu-")) {
            m_bSlurOpen = false;
            return -1;
        }
        if (HasTag(o, "tie-") && m_nTieStart >= 0 && CurveView(o).m_wId == m_nTieId) {
            if (m_nFirst >= 0 && m_nSecond >= 0)
                return Tie(-1);
            // The second note may still follow within the same chord, but the next stem drops the
            // tie.
            m_bEndSeen = true;
        }
        return -1;
    }

    // Ties the chosen notes; `fromNote` the second note's offset when the
    // tie is made from a note.
    int Tie(int fromNote)
    {
        int resume = -1;
        bool success = false;
        // Against an open slur 100 wide, a tie 90 wide counts as the slur and ties nothing, while
        // one 70 wide goes on.
        const bool slurItself = m_bSlurOpen && m_nTieWidth >= kTieIsSlur * m_nSlurWidth;
        if (!slurItself) {
            int direction = m_set.TieDirection(m_score, m_nSecond);
            // When the page does not decide, the highest position read since the last stem does: a
            // tie at that position gets -1, a lower one 1.
            if (direction == 0)
                direction = m_nFirstPosition == m_nHighest ? -1 : 1;
            StemWalk first;
            StemWalk second;
            if (first.Init(&m_score, m_nCursor, m_nFirst) != 0 && second.Init(&m_score, m_nCursor, m_nSecond) != 0)
                success = TieNotes(m_score, first, second, direction, nullptr, false) != 0;
            // Going back to the first chord gives its other notes their turn with later ties.
            if (success && m_nGroupStem >= 0)
                resume = m_nGroupStem;
        }
        // Saved first, because ClearTie resets it.
        const int second = m_nSecond;
        ClearTie();
        m_nCount = NoteCountOfGroup();
        if (fromNote >= 0) {
            if (success) {
                --m_nCount;
            } else {
                std::uint8_t* note = GetObjectStream(m_pContext, m_nCursor) + second;
                // A second note that could not be tied may itself start the next tie, unless it
                // already carries one.
                if (!TiedAtStart(note)) {
                    m_nFirst = second;
                    m_nFirstPosition = NoteView(note).m_bPosition;
                }
            }
        }
        return resume;
    }

    CLineSymbolSet& m_set;
    ScoreContext* m_pContext;
    int m_nCursor;
    IScoreHost& m_score;
    int m_nTieStart = -1;
    int m_nTieId = -1;
    int m_nTieWidth = 0;
    bool m_bEndSeen = false;
    int m_nFirst = -1;
    // Meaningful only while m_nFirst is set, as ClearTie leaves it unchanged.
    int m_nFirstPosition = -1;
    int m_nSecond = -1;
    bool m_bStemAfterTie = false;
    int m_nGroupStem = -1;
    int m_nLowest = 255;
    int m_nHighest = -1;
    int m_nCount = 0;
    bool m_bSlurOpen = false;
    int m_nSlurWidth = 0;
};

} // namespace

void CLineSymbolSet::TieNotes(ScoreContext* context, int cursor, IScoreHost& score)
{
    // Each stave gets a new walk, so no open tie or slur carries over to the next one.
    for (int stave = 0; SelectStaveByPageIndex(context, cursor, stave) != 0; ++stave)
        CTiePairWalk(*this, context, cursor, score).Run();
}
