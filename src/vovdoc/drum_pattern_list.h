#pragma once
// The automatic drum track of a score document: drum patterns, each played
// over a range of measures.
//
// Invariant after Normalize: entries sorted by first measure, without
// overlaps or gaps from measure 0 to the open end (gaps are filled by silent
// entries, whose name is empty), and no two touching neighbours share a name.

#include <cstdint>
#include <string>
#include <vector>

// The last measure of a pattern that runs to the end of the score.
inline constexpr std::int32_t kDrumOpenEnd = 0x7FFFFFFF;

struct CDrumData {
    std::string m_strName; // style name; empty = silence
    std::uint8_t m_bGenre = 0;
    std::uint16_t m_nBars = 1;
    std::uint16_t m_nBeats = 1;
    std::int32_t m_nBegin = 0;
    std::int32_t m_nEnd = kDrumOpenEnd;

    bool IsSilent() const { return m_strName.empty(); }
    // Makes the entry silent.
    void Clear() { m_strName.clear(); }
};

class CDrumPatternList
{
public:
    const std::vector<CDrumData>& Entries() const { return m_aEntries; }
    int GetCount() const { return static_cast<int>(m_aEntries.size()); }

    // Number of entries with a style name.
    int CountNamed() const;
    // The first entry whose range holds `measure`; null when none does.
    const CDrumData* FindAt(std::int32_t measure) const;

    // Stable sort by first measure.
    void Sort();
    // Restores the invariant; `removeSilent` drops silent entries first.
    // Returns whether gaps were filled.
    bool Normalize(bool removeSilent);

    // A pattern over begin..end; the previous last entry ends at begin - 1.
    void AddRange(const std::string& name, std::int32_t begin, std::int32_t end);
    // A pattern from `begin` to the open end.
    void AddFrom(const std::string& name, std::int32_t begin);
    // A pattern one measure after the last entry's first (0 for an empty list).
    void AddAfterLast(const std::string& name);
    // Leaves one silent entry over the whole score.
    void DeleteAll();
    // Makes the selected entry silent and normalises; false without a selection.
    bool DeleteSelected();

    // Selects the entry at `index` (-1 none; past the end selects the last).
    void Select(int index);
    int GetSelected() const { return m_nSelected; }

private:
    void addAndNormalize(CDrumData entry);

    std::vector<CDrumData> m_aEntries;
    int m_nSelected = -1;
};
