// The note-head search of a stem: every trial is classified, and of the
// heads accepted one a position and side is kept, the best scored first.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/trial_column_counts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{

// A search keeps at most this many heads.
constexpr int kSearchHeads = 15;
// A stem at least (3 H + 2) / 4 long teaches the stave its head widths.
constexpr int kTeachNumerator = 3;
constexpr int kTeachDenominator = 4;
// Scores closer than this are ties.
constexpr double kScoreTie = 0.001;
// Heads on both sides at one position stay apart on a stem at least
// (7 H + 2) / 4 long.
constexpr int kShortStemNumerator = 7;
constexpr int kShortStemDenominator = 4;

int Middle(const LRect& r)
{
    return (r.top + r.bottom) / 2;
}

} // namespace

int CLocStem::FindHeads(const CRecognitionPage& page, CLocStaveParams& params)
{
    m_nNotes = 0;
    m_nLeft = 0;
    m_nRight = 0;
    if (MakeNoteTries(page, params) == 0)
        return 0;
    // Every trial of a side shares its window's columns: they are read once
    // per side, between all of that side's trial rows.
    std::array<CTrialColumnCounts, 2> columns;
    for (int side = kStemLeftSide; side <= kStemRightSide; ++side) {
        std::vector<int> edges;
        LRect window;
        for (int t = 0; t < m_nTries; ++t)
            if (m_Try[t].m_nSide == side) {
                window = CLocNote::TrialWindow(m_Try[t].m_rc, side == kStemLeftSide ? 1 : 0, params);
                edges.push_back(window.top);
                edges.push_back(window.bottom);
            }
        if (!edges.empty())
            columns[side].Read(page, window.left, window.right, std::move(edges));
    }
    bool complete = true;
    try {
        for (int t = 0; t < m_nTries; ++t) {
            if (m_nNotes >= kSearchHeads)
                throw CLocExc_NoEmptyNote();
            const CLocNoteTry& trial = m_Try[t];
            CLocNote& note = GetNote(m_nNotes);
            note.Reset();
            const int left = trial.m_nSide == kStemLeftSide ? 1 : 0;
            if (note.Classify(page, left, trial.m_nPos, trial.m_rc, params, &columns[trial.m_nSide]) == 0) {
                note.Reset();
                continue;
            }
            ++m_nNotes;
            ++(left != 0 ? m_nLeft : m_nRight);
        }
    } catch (const CLocExc_NoEmptyNote&) {
        // Fifteen heads end the search quietly.
        complete = false;
    }
    if (complete && m_nNotes > 0) {
        SelectHeads(params);
        RecalcHeadRects();
    }
    OrderNoteHeads();
    const int h = params.m_nStaffHeight;
    if (m_rcStem.Height() >= (kTeachNumerator * h + 2) / kTeachDenominator)
        for (int i = 0; i < m_nNotes; ++i) {
            const CLocNote& note = m_Note[i];
            if (note.m_bFilled != 0)
                params.AddHeadWidthA(note.m_rcHead.Width());
            else
                params.AddHeadWidthB(note.m_rcHead.Width());
        }
    return m_nNotes;
}

void CLocStem::SelectHeads(const CLocStaveParams& params)
{
    RecalcHeadRects();
    DecideDirection();
    for (int i = 0; i < m_nNotes; ++i)
        m_Note[i].m_bKeep = 0;

    // Two heads at one position: near a stem end the one nearer the stem's
    // side of that end goes.
    for (bool removed = true; removed;) {
        removed = false;
        for (int a = 0; a < m_nNotes && !removed; ++a)
            for (int b = a + 1; b < m_nNotes && !removed; ++b) {
                const CLocNote& first = m_Note[a];
                const CLocNote& second = m_Note[b];
                if (first.m_nPos != second.m_nPos || (first.m_bFilled == second.m_bFilled && m_nNotes != 2))
                    continue;
                const int middle = Middle(first.m_rcHead);
                const int height = first.m_rcHead.Height();
                const bool leftFirst = first.m_bLeft != 0;
                if (middle - m_rcStem.top < height) {
                    RemoveNote(leftFirst ? a : b);
                    removed = true;
                } else if (m_rcStem.bottom - middle < height) {
                    RemoveNote(leftFirst ? b : a);
                    removed = true;
                }
            }
    }

    // A filled head between two hollow ones of one side on the next
    // positions: the filled heads are noise.
    const int filled = static_cast<int>(
        std::count_if(m_Note.begin(), m_Note.begin() + m_nNotes, [](const CLocNote& n) { return n.m_bFilled != 0; }));
    const int hollow = m_nNotes - filled;
    if (m_nNotes > 2 && hollow >= filled) {
        bool between = false;
        for (int i = 0; i < m_nNotes && !between; ++i) {
            const CLocNote& f = m_Note[i];
            if (f.m_bFilled == 0)
                continue;
            bool above = false;
            bool below = false;
            for (int k = 0; k < m_nNotes; ++k) {
                const CLocNote& o = m_Note[k];
                if (o.m_bFilled != 0 || o.m_bLeft != f.m_bLeft)
                    continue;
                above = above || o.m_nPos == f.m_nPos + 1;
                below = below || o.m_nPos == f.m_nPos - 1;
            }
            between = above && below;
        }
        if (between)
            RemoveHeadsByFill(0);
    }

    // Best first: by score, ties by the fill of the majority (filled on a
    // tie), between filled heads by the position nearer the stem's free end,
    // and across the stem by the side its heads hang on (right of a stem
    // going down, left of one going up): a sharp beside a chord going down
    // passes the hollow test as well as the head right of the stem does at
    // its position, and taking the head's place it would never be searched.
    const int filledNow = static_cast<int>(
        std::count_if(m_Note.begin(), m_Note.begin() + m_nNotes, [](const CLocNote& n) { return n.m_bFilled != 0; }));
    const int majorityFill = 2 * filledNow >= m_nNotes ? 1 : 0;
    std::array<int, kStemNoteSlots> rank{};
    std::iota(rank.begin(), rank.begin() + m_nNotes, 0);
    std::stable_sort(rank.begin(), rank.begin() + m_nNotes, [&](int a, int b) {
        const CLocNote& x = m_Note[a];
        const CLocNote& y = m_Note[b];
        if (std::abs(x.m_dScore - y.m_dScore) >= kScoreTie)
            return x.m_dScore > y.m_dScore;
        if (x.m_bFilled != y.m_bFilled)
            return x.m_bFilled == majorityFill;
        if (x.m_bFilled != 0 && x.m_nPos != y.m_nPos)
            return m_bDown == 0 ? x.m_nPos > y.m_nPos : x.m_nPos < y.m_nPos;
        if (x.m_bLeft != y.m_bLeft)
            return (x.m_bLeft != 0) == (m_bDown == 0);
        return false;
    });
    const bool shortStem = m_rcStem.Height() < (kShortStemNumerator * params.m_nStaffHeight + 2) / kShortStemDenominator;
    for (int r = 0; r < m_nNotes; ++r) {
        CLocNote& candidate = m_Note[rank[r]];
        bool blocked = false;
        for (int k = 0; k < m_nNotes && !blocked; ++k) {
            const CLocNote& kept = m_Note[k];
            if (kept.m_bKeep == 0)
                continue;
            const int apart = std::abs(kept.m_nPos - candidate.m_nPos);
            blocked = kept.m_bLeft == candidate.m_bLeft ? apart < 2 : apart == 0 && shortStem;
        }
        candidate.m_bKeep = blocked ? 0 : 1;
    }
    for (int i = m_nNotes - 1; i >= 0; --i)
        if (m_Note[i].m_bKeep == 0)
            RemoveNote(i);
    m_bFilled = std::any_of(m_Note.begin(), m_Note.begin() + m_nNotes, [](const CLocNote& n) { return n.m_bFilled != 0; })
                    ? 1
                    : 0;

    // A hollow head at the bottom right under a filled top right head, too
    // near the stem's bottom, belongs to no chord.
    if (m_nNotes < 2)
        return;
    int top = 0;
    int bottom = 0;
    for (int i = 1; i < m_nNotes; ++i) {
        if (m_Note[i].m_nPos > m_Note[top].m_nPos)
            top = i;
        if (m_Note[i].m_nPos < m_Note[bottom].m_nPos)
            bottom = i;
    }
    const CLocNote& t = m_Note[top];
    const CLocNote& b = m_Note[bottom];
    const int filledLeft = static_cast<int>(
        std::count_if(m_Note.begin(), m_Note.begin() + m_nNotes, [](const CLocNote& n) { return n.m_bFilled != 0; }));
    const bool bothKinds = filledLeft > 0 && filledLeft < m_nNotes;
    if (bothKinds && t.m_bFilled != 0 && t.m_bLeft == 0 && b.m_bFilled == 0 && b.m_bLeft == 0 &&
        m_rcStem.bottom - b.m_rcHead.bottom < std::min(2 * b.m_rcHead.Height(), m_rcStem.Height() / 2))
        RemoveNote(bottom);
}
