/*
 * Edits a score's drum patterns by changing a few ranges directly and leaving Normalize to repair
 * the rest. Normalize compares only neighbours, so an edit that can disturb the order calls Sort
 * first. Silence is mostly derived: Normalize drops it and fills it in again where no named
 * pattern plays. The selection is a bare index into the list.
 */
#include "drum_pattern_list.h"

#include <algorithm>

int CDrumPatternList::CountNamed() const
{
    return static_cast<int>(std::count_if(m_aEntries.begin(), m_aEntries.end(),
                                          [](const CDrumData& e) { return !e.IsSilent(); }));
}

const CDrumData* CDrumPatternList::FindAt(std::int32_t measure) const
{
    for (const CDrumData& e : m_aEntries)
        if (e.m_nBegin <= measure && measure <= e.m_nEnd)
            return &e;
    return nullptr;
}

void CDrumPatternList::Sort()
{
    // Entries with the same first measure keep their order, so one just appended by
    // addAndNormalize stays behind the older one and wins in Normalize.
    std::stable_sort(
        m_aEntries.begin(), m_aEntries.end(),
        [](const CDrumData& a, const CDrumData& b) { return a.m_nBegin < b.m_nBegin; });
}

bool CDrumPatternList::Normalize(bool removeSilent)
{
    // Measures are compared in 64 bits: an open end plus one must not wrap.
    if (removeSilent)
        std::erase_if(m_aEntries, [](const CDrumData& e) { return e.IsSilent(); });
    bool changed = false;
    for (std::size_t i = 0; i + 1 < m_aEntries.size(); ++i) {
        CDrumData& a = m_aEntries[i];
        CDrumData& b = m_aEntries[i + 1];
        // The later entry wins an overlap: Rock 0-open and Jazz from 4 give Rock 0-3. If both
        // begin at 4, the first becomes 4-3, an empty range erased below.
        if (a.m_nEnd >= b.m_nBegin) {
            a.m_nEnd = b.m_nBegin - 1;
            changed = true;
        }
        if (a.m_strName == b.m_strName &&
            static_cast<std::int64_t>(a.m_nEnd) + 1 == static_cast<std::int64_t>(b.m_nBegin)) {
            // The merged range goes to the later entry, so the next round can compare it with what
            // follows: 0-3 and 4-7 make b 0-7 and a 0 to -1, which is erased.
            b.m_nBegin = a.m_nBegin;
            a.m_nEnd = a.m_nBegin - 1;
            changed = true;
        }
    }
    std::erase_if(m_aEntries, [](const CDrumData& e) { return e.m_nEnd < e.m_nBegin; });
    // Erasing can bring new neighbours together, so the pass starts over, now without silence.
    if (changed)
        return Normalize(true);

    std::vector<CDrumData> gaps;
    auto silent = [](std::int32_t begin, std::int32_t end) {
        CDrumData e;
        e.m_nBegin = begin;
        e.m_nEnd = end;
        return e;
    };
    if (m_aEntries.empty()) {
        gaps.push_back(silent(0, kDrumOpenEnd));
    } else {
        if (m_aEntries.front().m_nBegin > 0)
            gaps.push_back(silent(0, m_aEntries.front().m_nBegin - 1));
        for (std::size_t i = 0; i + 1 < m_aEntries.size(); ++i) {
            const std::int64_t next = static_cast<std::int64_t>(m_aEntries[i].m_nEnd) + 1;
            if (next < m_aEntries[i + 1].m_nBegin)
                gaps.push_back(
                    silent(static_cast<std::int32_t>(next), m_aEntries[i + 1].m_nBegin - 1));
        }
        if (m_aEntries.back().m_nEnd != kDrumOpenEnd)
            gaps.push_back(silent(m_aEntries.back().m_nEnd + 1, kDrumOpenEnd));
    }
    if (gaps.empty())
        return false;
    m_aEntries.insert(m_aEntries.end(), gaps.begin(), gaps.end());
    Sort();
    return true;
}

void CDrumPatternList::addAndNormalize(CDrumData entry)
{
    // Read before the move, which may empty the name. Old silence is dropped first for a named
    // entry, or silence from 4 would cut a new Rock 2-open to 2-3; a silent entry must stay in to
    // trim what it overlaps.
    const bool named = !entry.IsSilent();
    m_aEntries.push_back(std::move(entry));
    Sort();
    Normalize(named);
    if (m_nSelected >= GetCount())
        m_nSelected = GetCount() - 1;
}

bool CDrumPatternList::EnsureLoaded()
{
    for (CDrumData& e : m_aEntries) {
        if (!e.IsSilent() && !e.HasNotes())
            e.LoadStyle(true);
        // Entries after the first one with strokes are not visited and may still lack theirs.
        if (e.HasNotes())
            return true;
    }
    return false;
}

void CDrumPatternList::AddRange(const std::string& name, std::int32_t begin, std::int32_t end)
{
    if (!m_aEntries.empty())
        m_aEntries.back().m_nEnd = begin - 1;
    CDrumData entry;
    entry.m_strName = name;
    entry.m_nBegin = begin;
    entry.m_nEnd = end;
    // The result is not checked: an unreadable style still takes its range, without strokes.
    entry.LoadStyle(true);
    addAndNormalize(std::move(entry));
}

void CDrumPatternList::AddFrom(const std::string& name, std::int32_t begin)
{
    CDrumData entry;
    entry.m_strName = name;
    entry.m_nBegin = begin;
    entry.LoadStyle(true);
    addAndNormalize(std::move(entry));
}

void CDrumPatternList::AddAfterLast(const std::string& name)
{
    // Counts from the last entry's begin because its end is normally open: after Rock 0-open the
    // new pattern begins at 1 and Rock keeps measure 0.
    AddFrom(name, m_aEntries.empty() ? 0 : m_aEntries.back().m_nBegin + 1);
}

void CDrumPatternList::DeleteAll()
{
    m_aEntries.clear();
    m_nSelected = -1;
    Normalize(true);
}

bool CDrumPatternList::DeleteSelected()
{
    if (m_nSelected < 0 || m_nSelected >= GetCount())
        return false;
    CDrumData& selected = m_aEntries[static_cast<std::size_t>(m_nSelected)];
    // Deleting the final silence extends the entry before it: Rock 0-3 and silence 4-open become
    // Rock 0-open. Otherwise Normalize would put the same silence back.
    if (selected.IsSilent() && selected.m_nEnd == kDrumOpenEnd && m_nSelected > 0)
        m_aEntries[static_cast<std::size_t>(m_nSelected - 1)].m_nEnd = kDrumOpenEnd;
    selected.Clear();
    Normalize(true);
    if (m_nSelected >= GetCount())
        m_nSelected = GetCount() - 1;
    return true;
}

void CDrumPatternList::Select(int index)
{
    if (index < 0 || m_aEntries.empty())
        m_nSelected = -1;
    else
        m_nSelected = std::min(index, GetCount() - 1);
}

bool CDrumPatternList::swapSelectedWith(int other)
{
    if (m_nSelected < 0 || m_nSelected >= GetCount() || other < 0 || other >= GetCount())
        return false;
    CDrumData& a = m_aEntries[static_cast<std::size_t>(m_nSelected)];
    CDrumData& b = m_aEntries[static_cast<std::size_t>(other)];
    std::swap(a.m_nBegin, b.m_nBegin);
    std::swap(a.m_nEnd, b.m_nEnd);
    Sort();
    Normalize(false);
    return true;
}

bool CDrumPatternList::SwapWithPrevious()
{
    return swapSelectedWith(m_nSelected - 1);
}

bool CDrumPatternList::SwapWithNext()
{
    return m_nSelected >= 0 && swapSelectedWith(m_nSelected + 1);
}

std::int32_t CDrumPatternList::GetBeginLimit() const
{
    // The + 1 leaves the earlier pattern its first measure: one at 4-7 gives 5.
    for (int i = m_nSelected - 1; i > 0; --i)
        if (!m_aEntries[static_cast<std::size_t>(i)].IsSilent())
            return m_aEntries[static_cast<std::size_t>(i)].m_nBegin + 1;
    return 0;
}

std::int32_t CDrumPatternList::GetEndLimit() const
{
    if (m_nSelected < 0 || m_nSelected >= GetCount())
        return 0;
    const CDrumData& selected = m_aEntries[static_cast<std::size_t>(m_nSelected)];
    if (selected.m_nEnd == kDrumOpenEnd)
        return kDrumEndLimit;
    for (std::size_t i = static_cast<std::size_t>(m_nSelected) + 1; i < m_aEntries.size(); ++i) {
        const CDrumData& e = m_aEntries[i];
        if (e.m_nEnd == kDrumOpenEnd)
            return kDrumEndLimit;
        if (!e.IsSilent())
            return e.m_nEnd - 1;
    }
    // Not reached in a normalised list, whose last entry has the open end.
    return selected.m_nEnd;
}
