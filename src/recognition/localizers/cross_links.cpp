// The records and the table of beam links: entries, the system-position
// rule, the majority stave, and the table kept in x0 order while stems are
// removed, inserted and split.

#include "recognition/localizers/cross_links.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>
#include <utility>

// Both system flags go back to 1, which lets AddEntry take any stave, so a link's own flags must
// be set after this call, as AddLink does.
void CLocCrossLink::ResetLinks()
{
    m_nStems = 0;
    m_nStemsBefore = 0;
    m_aEntries.fill(CrossLinkEntry{});
    m_bNextInSystem = 1;
    m_bPrevInSystem = 1;
}

// The bound is the number of entries in use, not the array's capacity. The reference names a slot,
// not a stem: after RemoveEntry or SortEntries the same slot may hold another entry.
const CrossLinkEntry& CLocCrossLink::GetEntry(int i) const
{
    if (i < 0 || i >= m_nStems)
        throw CLocExc_BadNumStem(i);
    return m_aEntries[static_cast<std::size_t>(i)];
}

void CLocCrossLink::SetEntry(int i, const CrossLinkEntry& entry)
{
    if (i < 0 || i >= m_nStems)
        throw CLocExc_BadNumStem(i);
    m_aEntries[static_cast<std::size_t>(i)] = entry;
}

// Returns 1 when the entry went in, 0 when the table is full or the system-position rule refuses
// the stave. Duplicates are not looked for here; MergeEntries and CollectStems ask HoldsStem
// first.
int CLocCrossLink::AddEntry(int stave, int stem, int end)
{
    if (m_nStems >= kCrossLinkEntries)
        return 0;
    bool append = m_nStems == 0 || (m_bNextInSystem != 0 && m_bPrevInSystem != 0);
    if (!append) {
        // The lowest, highest and a middle stave of the entries, in entry order.
        int low = m_aEntries[0].m_nStave;
        int high = low;
        int middle = low;
        for (int i = 1; i < m_nStems; ++i) {
            const int v = m_aEntries[static_cast<std::size_t>(i)].m_nStave;
            if (v < low) {
                low = v;
            } else if (v > high) {
                // The former highest stave becomes the middle one. Entries on staves 1, 2, 3 give
                // low 1, middle 1, high 2 after the second, then middle 2, high 3 after the third.
                middle = high;
                high = v;
            } else if (low < v && v < high) {
                middle = v;
            }
        }
        // Three different staves are already held, so the link may not grow beyond them: with 1, 2
        // and 3, stave 4 is refused.
        if ((stave < low || stave > high) && low < middle && middle < high)
            return 0;
        // Without the next flag only the middle stave is taken, which for a link on a single stave
        // is that stave itself.
        append = stave == middle || m_bNextInSystem != 0;
    }
    if (!append)
        return 0;
    m_aEntries[static_cast<std::size_t>(m_nStems)] = {stave, stem, end};
    ++m_nStems;
    return 1;
}

// The end is part of the value looked for, so a stem held at its other end does not count.
// HoldsStem ignores the end.
int CLocCrossLink::HasEntry(int stave, int stem, int end) const
{
    const CrossLinkEntry wanted{stave, stem, end};
    return std::find(m_aEntries.begin(), m_aEntries.begin() + m_nStems, wanted) != m_aEntries.begin() + m_nStems
               ? 1
               : 0;
}

bool CLocCrossLink::HoldsStem(int stave, int stem) const
{
    return std::any_of(m_aEntries.begin(), m_aEntries.begin() + m_nStems, [&](const CrossLinkEntry& e) {
        return e.m_nStave == stave && e.m_nStem == stem;
    });
}

// Later entries move down one slot and keep their order, so a loop that removes entry j must look
// at j again instead of advancing.
void CLocCrossLink::RemoveEntry(int i)
{
    if (i < 0 || i >= m_nStems)
        throw CLocExc_BadNumStem(i);
    for (int j = i; j + 1 < m_nStems; ++j)
        m_aEntries[static_cast<std::size_t>(j)] = m_aEntries[static_cast<std::size_t>(j + 1)];
    --m_nStems;
    m_aEntries[static_cast<std::size_t>(m_nStems)].m_nStave = -1;
    m_aEntries[static_cast<std::size_t>(m_nStems)].m_nStem = -1;
}

void CLocCrossLink::SortEntries()
{
    // Staves ascend, but stem numbers descend within a stave: (0,2), (1,1), (0,5) becomes (0,5),
    // (0,2), (1,1).
    const auto before = [](const CrossLinkEntry& a, const CrossLinkEntry& b) {
        return a.m_nStave < b.m_nStave || (a.m_nStave == b.m_nStave && a.m_nStem > b.m_nStem);
    };
    for (int p = 0; p + 1 < m_nStems; ++p) {
        int best = p;
        for (int q = p + 1; q < m_nStems; ++q)
            if (before(m_aEntries[static_cast<std::size_t>(q)], m_aEntries[static_cast<std::size_t>(best)]))
                best = q;
        if (best != p)
            std::swap(m_aEntries[static_cast<std::size_t>(best)], m_aEntries[static_cast<std::size_t>(p)]);
    }
}

// Only entries are joined; the beam's line is left to the caller. A stem already held keeps the
// end it has here, and an entry AddEntry refuses is dropped without notice.
void CLocCrossLink::MergeEntries(const CLocCrossLink& other)
{
    for (int i = 0; i < other.m_nStems; ++i) {
        const CrossLinkEntry& e = other.m_aEntries[static_cast<std::size_t>(i)];
        if (!HoldsStem(e.m_nStave, e.m_nStem))
            AddEntry(e.m_nStave, e.m_nStem, e.m_nEnd);
    }
}

bool CLocCrossLink::TakesEveryStemOf(const CLocCrossLink& other) const
{
    // The join is tried on a copy, because each stem taken can change which staves AddEntry
    // accepts next, and the table may fill up on the way.
    CLocCrossLink merged = *this;
    merged.MergeEntries(other);
    for (int i = 0; i < other.m_nStems; ++i) {
        const CrossLinkEntry& e = other.m_aEntries[static_cast<std::size_t>(i)];
        if (!merged.HoldsStem(e.m_nStave, e.m_nStem))
            return false;
    }
    return true;
}

int CLocCrossLink::GetMajority(int& stave, int& end) const
{
    if (m_nStems <= 0)
        throw CLocExc_NoStemsInBeam();
    int best = -1;
    int bestCount = 0;
    bool any = false;
    int topEnds = 0;
    for (int i = 0; i < m_nStems; ++i) {
        const int v = m_aEntries[static_cast<std::size_t>(i)].m_nStave;
        if (m_aEntries[static_cast<std::size_t>(i)].m_nEnd == 0)
            ++topEnds;
        if (any && v == best)
            continue;
        const int count = static_cast<int>(std::count_if(m_aEntries.begin(), m_aEntries.begin() + m_nStems,
                                                          [v](const CrossLinkEntry& e) { return e.m_nStave == v; }));
        // The strict comparison lets the stave met first win a tie, so the result can depend on
        // entry order.
        if (!any || count > bestCount) {
            best = v;
            bestCount = count;
            any = true;
        }
    }
    stave = best;
    // A tie goes to end 1: two entries of four at end 0 give 1, three of four give 0.
    end = topEnds <= m_nStems - topEnds ? 1 : 0;
    return end;
}

int CLocCrossLinkList::GetStemCount(int i) const
{
    if (i < 0 || i >= GetLinkCount())
        return -1;
    return GetLink(i).m_nStems;
}

// An index out of range gives -1 and leaves the end untouched, but a link without entries makes
// GetMajority throw.
int CLocCrossLinkList::GetMajorityStave(int i, int& end) const
{
    if (i < 0 || i >= GetLinkCount())
        return -1;
    int stave = -1;
    GetLink(i).GetMajority(stave, end);
    return stave;
}

// Here 0 means success and -1 a bad index, in which case the point is unchanged.
int CLocCrossLinkList::GetStart(int i, SPoint& point) const
{
    if (i < 0 || i >= GetLinkCount())
        return -1;
    point = {GetLink(i).m_x0, GetLink(i).m_y0};
    return 0;
}

int CLocCrossLinkList::GetEnd(int i, SPoint& point) const
{
    if (i < 0 || i >= GetLinkCount())
        return -1;
    point = {GetLink(i).m_x1, GetLink(i).m_y1};
    return 0;
}

// The first entry's stave speaks for the whole link, even when its stems lie on several staves. A
// link without entries falls back to stave 0.
const CLocStaveParams& CLocCrossLinkList::GetLinkParams(int i) const
{
    try {
        return ParamsOf(GetLink(i).GetEntry(0).m_nStave);
    } catch (const CLocExc_BadNumStem&) {
        return ParamsOf(0);
    }
}

// Expects every record but this one to be in x0 order. With x0 values 10, 20, 30, 15 and i = 3,
// the last record moves to index 1. The searches in AddStemBeams and CollectStems stop early on
// this order. A reference to a link taken before the call may name another link afterwards.
void CLocCrossLinkList::Reposition(int i)
{
    const auto at = m_aLinks.begin() + i;
    const int x0 = at->m_x0;
    // Up towards the front while the record before has a larger x0, else
    // down towards the back while the record after has a smaller one.
    auto to = at;
    while (to != m_aLinks.begin() && (to - 1)->m_x0 > x0)
        --to;
    if (to != at) {
        std::rotate(to, at, at + 1);
        return;
    }
    while (to + 1 != m_aLinks.end() && (to + 1)->m_x0 < x0)
        ++to;
    if (to != at)
        std::rotate(at, at + 1, to + 1);
}

void CLocCrossLinkList::AddLink(const CLocBeam& beam, int stave, int stem, int end)
{
    CLocCrossLink link;
    static_cast<CLocBeam&>(link) = beam;
    link.ResetLinks();
    const CLocStaveLinks& flags = m_pLocalizer->GetStaveLinkFlags(stave);
    link.m_bNextInSystem = flags.m_bNextInSystem;
    link.m_bPrevInSystem = flags.m_bPrevInSystem;
    link.AddEntry(stave, stem, end);
    m_aLinks.push_back(link);
    Reposition(GetLinkCount() - 1);
}

// Also renumbers: when stem 3 goes, an entry for stem 5 of that stave becomes 4. It must therefore
// run once for each stem removed. A link left with one stem stays; only an empty one is deleted.
void CLocCrossLinkList::RemoveCrossLink(int stave, int stem)
{
    for (int i = 0; i < GetLinkCount();) {
        CLocCrossLink& link = GetLink(i);
        for (int j = 0; j < link.m_nStems;) {
            CrossLinkEntry& e = link.m_aEntries[static_cast<std::size_t>(j)];
            if (e.m_nStave == stave && e.m_nStem == stem) {
                link.RemoveEntry(j);
                continue;
            }
            if (e.m_nStave == stave && e.m_nStem > stem)
                --e.m_nStem;
            ++j;
        }
        if (link.m_nStems == 0)
            DeleteLink(i);
        else
            ++i;
    }
}

void CLocCrossLinkList::ShiftStemNumbers(int stave, int index, int split)
{
    for (CLocCrossLink& link : m_aLinks)
        for (int j = 0; j < link.m_nStems; ++j) {
            CrossLinkEntry& e = link.m_aEntries[static_cast<std::size_t>(j)];
            if (e.m_nStave != stave)
                continue;
            // With split 0 a stem was inserted at the index, and all entries from there on move
            // up. Otherwise the stem was divided: for index 4, its end 0 entry stays 4, its end 1
            // entry becomes 5, and 6 becomes 7.
            if (e.m_nStem > index || (e.m_nStem == index && (split == 0 || e.m_nEnd == 1)))
                ++e.m_nStem;
        }
}

// True when no entry of the stave names a stem number at or above the count; a table without links
// passes too.
bool CLocCrossLinkList::NamesStemsBelow(int stave, int count) const
{
    return std::all_of(m_aLinks.begin(), m_aLinks.end(), [&](const CLocCrossLink& link) {
        return std::all_of(link.m_aEntries.begin(), link.m_aEntries.begin() + link.m_nStems,
                           [&](const CrossLinkEntry& e) { return e.m_nStave != stave || e.m_nStem < count; });
    });
}

// The box spans the two end points without the beam's thickness, and shared edges count as
// touching. A line from (10,40) to (90,20) gives the box 10, 20, 90, 40, so a rectangle in its
// corner matches even away from the line. The leftmost match is returned.
int CLocCrossLinkList::FindTouchingLink(const LRect& rect) const
{
    for (int i = 0; i < GetLinkCount(); ++i) {
        const CLocCrossLink& link = GetLink(i);
        const LRect box{std::min(link.m_x0, link.m_x1), std::min(link.m_y0, link.m_y1),
                        std::max(link.m_x0, link.m_x1), std::max(link.m_y0, link.m_y1)};
        if (box.left <= rect.right && rect.left <= box.right && box.top <= rect.bottom && rect.top <= box.bottom)
            return i;
    }
    return -1;
}

// Entries hold numbers, not pointers, so this finds the right stem only while RemoveCrossLink and
// ShiftStemNumbers keep pace with the stave's stem list.
CLocStem& CLocCrossLinkList::StemOf(const CrossLinkEntry& entry) const
{
    return m_pLocalizer->GetStem(entry.m_nStave, entry.m_nStem);
}

const CLocStaveParams& CLocCrossLinkList::ParamsOf(int stave) const
{
    const CLocStave* store = m_pLocalizer->AllocatedStave(stave);
    if (store == nullptr)
        throw CLocExc_BadNumStave(stave);
    return store->m_Params;
}
