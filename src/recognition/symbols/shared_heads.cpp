// Two stems that claim the same heads: stray heads go first, then the stem
// that fits its heads worse gives them up, or is removed; two stems going
// opposite ways that run into each other are first cut back to the breaks
// in their lines.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

namespace
{

using HeadMarks = std::array<int, kStemNoteSlots>;

// The state of one comparison of two stems.
struct SharedHeads {
    HeadMarks mine{};
    HeadMarks theirs{};
    int shared = 0;
    int conflicts = 0;
    int lowPos = 0;
    int highPos = 0;
};

// What matching and stray-head removal left.
enum class MatchOutcome { kApart, kEmptied, kSettled, kChanged };

// Matches the two head groups and drops stray heads of both; `which`
// names a stem left without heads.
MatchOutcome MatchAndClean(CLocStem& self, CLocStem& other, SharedHeads& state, int& which)
{
    const LRect area = IntersectRect(self.m_rcHeads, other.m_rcHeads);
    if (area.IsEmpty() || self.MatchSharedHeads(other, area, state.mine, state.theirs, state.shared,
                                                state.conflicts, state.lowPos, state.highPos) == 0)
        return MatchOutcome::kApart;
    const int droppedMine = self.RemoveStrayHeads(&state.mine);
    if (self.m_nNotes == 0) {
        which = 1;
        return MatchOutcome::kEmptied;
    }
    const int droppedTheirs = other.RemoveStrayHeads(&state.theirs);
    if (other.m_nNotes == 0) {
        which = 0;
        return MatchOutcome::kEmptied;
    }
    return droppedMine != 0 || droppedTheirs != 0 ? MatchOutcome::kChanged : MatchOutcome::kSettled;
}

// Removes every head marked shared or in conflict; 1 when none is left.
int DropMarkedHeads(CLocStem& stem, const HeadMarks& marks, int keepPos = -1)
{
    for (int k = stem.m_nNotes - 1; k >= 0; --k) {
        const CLocNote& head = stem.m_Note[static_cast<std::size_t>(k)];
        if (marks[static_cast<std::size_t>(k)] != 0 && head.m_nPos != keepPos)
            stem.RemoveNote(k);
    }
    if (stem.m_nNotes == 0)
        return 1;
    stem.UpdateBounds(1);
    return 0;
}

// Two single-head stems: one shared head is one note on two stems (0);
// otherwise the shorter stem goes (1).
int SettleSingleHeads(const CLocStem& self, const CLocStem& other, const SharedHeads& state, int& which)
{
    if (state.shared == 1)
        return 0;
    which = self.m_rcStem.Height() < other.m_rcStem.Height() ? 1 : 0;
    return 1;
}

bool BothSingle(const CLocStem& a, const CLocStem& b)
{
    return a.m_nNotes == 1 && b.m_nNotes == 1;
}

} // namespace

int CLocStem::ResolveSharedHeads(const CRecognitionPage& page, CLocStem& other, int& which,
                                 const CLocStaveParams& params)
{
    SharedHeads state;
    for (;;) {
        const MatchOutcome outcome = MatchAndClean(*this, other, state, which);
        if (outcome == MatchOutcome::kApart)
            return 0;
        if (outcome == MatchOutcome::kEmptied)
            return 1;
        if (outcome == MatchOutcome::kSettled)
            break;
    }

    const int d = ShareScore(params, other);
    const int f = other.ShareScore(params, *this);
    if (m_bDown == other.m_bDown) {
        // Of two equal stems going up the left one gives way, of two going down the right one.
        bool chooseThis = d < f;
        if (d == f)
            chooseThis = m_bDown != 0 ? m_rcStem.left > other.m_rcStem.left : m_rcStem.left < other.m_rcStem.left;
        CLocStem& chosen = chooseThis ? *this : other;
        which = chooseThis ? 1 : 0;
        const int unexpectedSide = chosen.m_bDown != 0 ? kStemLeftSide : kStemRightSide;
        const int unexpected = unexpectedSide == kStemLeftSide ? chosen.m_nLeft : chosen.m_nRight;
        if (unexpected == 0 || unexpected == chosen.m_nNotes)
            return 1;
        chosen.RemoveSide(unexpectedSide);
        return 0;
    }

    if (d != f) {
        const bool loserThis = d < f;
        which = loserThis ? 1 : 0;
        return DropMarkedHeads(loserThis ? *this : other, loserThis ? state.mine : state.theirs);
    }

    if (BothSingle(*this, other))
        return SettleSingleHeads(*this, other, state, which);
    if (state.shared == 0)
        return 0;

    const int s = (params.m_nStaffHeight + 2) / 4;
    for (;;) {
        CLocStem& up = m_bDown != 0 ? other : *this;
        CLocStem& down = m_bDown != 0 ? *this : other;
        if (up.m_rcStem.bottom <= down.m_rcStem.top)
            break;
        bool found = false;
        int first = -1;
        int last = -1;
        if (up.FindStemBreak(page, 0, up.m_rcStem.bottom - 1, down.m_rcStem.top - s, first, last) != 0) {
            found = true;
            up.ShortenTo(up.m_rcStem.top, last);
        }
        if (down.FindStemBreak(page, 0, down.m_rcStem.top, up.m_rcStem.bottom + s, first, last) != 0) {
            found = true;
            down.ShortenTo(last + 1, down.m_rcStem.bottom);
        }
        if (m_nNotes == 0 || other.m_nNotes == 0) {
            which = m_nNotes == 0 ? 1 : 0;
            return 1;
        }
        const MatchOutcome outcome = MatchAndClean(*this, other, state, which);
        if (outcome == MatchOutcome::kApart)
            return 0;
        if (outcome == MatchOutcome::kEmptied)
            return 1;
        if (BothSingle(*this, other))
            return SettleSingleHeads(*this, other, state, which);
        if (!found)
            break;
    }

    // One stem keeps the shared heads.
    const bool otherKeeps = (other.m_bDown != 0 && m_nNotes > 1) || other.m_nNotes == 1;
    CLocStem& keeper = otherKeeps ? other : *this;
    CLocStem& giver = otherKeeps ? *this : other;
    const HeadMarks& keeperMarks = otherKeeps ? state.theirs : state.mine;
    const int farPos = keeper.m_bDown != 0 ? state.highPos : state.lowPos;
    for (int k = 0; k < giver.m_nNotes; ++k)
        if (giver.m_Note[static_cast<std::size_t>(k)].m_nPos == farPos) {
            giver.RemoveNote(k);
            break;
        }
    DropMarkedHeads(keeper, keeperMarks, farPos);
    if (giver.m_nNotes > 0)
        giver.UpdateBounds(1);
    return 0;
}
