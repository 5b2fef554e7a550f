#pragma once
// The automatic drum track of a score document: drum patterns, each played
// over a range of measures.
//
// Invariant after Normalize: entries sorted by first measure, without
// overlaps or gaps from measure 0 to the open end (gaps are filled by silent
// entries, whose name is empty), and no two touching neighbours share a name.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The last measure of a pattern that runs to the end of the score.
inline constexpr std::int32_t kDrumOpenEnd = 0x7FFFFFFF;
// The highest last measure index the dialog offers for a pattern that runs
// on to the end (its measures are shown 1-based up to 999).
inline constexpr std::int32_t kDrumEndLimit = 998;

// One stroke of a pattern; offset and duration in thousandths of a beat.
struct CDrumNote {
    std::uint16_t m_nBar = 0;
    std::uint8_t m_bBeat = 0;
    std::uint16_t m_nOffset = 0;
    std::uint8_t m_bKey = 0;
    std::uint16_t m_nDuration = 0;
    std::uint8_t m_bVelocity = 0;
    bool operator==(const CDrumNote&) const = default;
};

// The largest style file read: 1 MB, some 116,000 strokes; a style of 64
// bars of 16 beats with a stroke every sixteenth on seven drums takes a
// quarter of it.
inline constexpr std::uint64_t kStyleFileLimit = std::uint64_t{1} << 20;
// "The drum style file %1 was not read: it is larger than a style file can
// be (at most %2 bytes)."
inline constexpr int IDS_STYLE_FILE_TOO_LARGE = 46125;

// The name of genre byte `genre`; "Unknown" past the table.
const char* GetDrumGenreName(int genre);

struct CDrumData {
    // A style file that cannot be read as one; never leaves the loader.
    struct LoadError {
        const char* m_pszWhat;
    };

    std::string m_strName; // style name; empty = silence
    std::uint8_t m_bGenre = 0;
    std::uint16_t m_nBars = 1;
    std::uint16_t m_nBeats = 1;
    std::vector<CDrumNote> m_aNotes; // loaded from the style file on demand
    std::int32_t m_nBegin = 0;
    std::int32_t m_nEnd = kDrumOpenEnd;
    // The style's file was refused as too large, which was said once: it is
    // not read again for this entry.
    bool m_bRefused = false;

    bool IsSilent() const { return m_strName.empty(); }
    // Makes the entry silent.
    void Clear()
    {
        m_strName.clear();
        m_aNotes.clear();
    }
    bool HasNotes() const { return !m_aNotes.empty(); }
    // The name of a style file: its file name cut at the first ".".
    void SetNameFromFile(const std::string& fileName);
    // The style file of the name (drum_style_files.h); with `create` the
    // user's style folder is made first. For a style no folder holds, the
    // path it would have in the program's folder.
    std::filesystem::path GetStylePath(bool create) const;
    // Reads the style's genre, beats and bars, and with `withNotes` its
    // strokes, from its file. True on success and for a silent entry; false
    // when the file is missing or not a style file, the entry then keeping
    // what was read before the failure (and no strokes). A file larger than
    // kStyleFileLimit is refused unread with IDS_STYLE_FILE_TOO_LARGE, once
    // for the entry.
    bool LoadStyle(bool withNotes);
    bool LoadStyleFile(const std::filesystem::path& path, bool withNotes);
    // The same from the file's bytes.
    bool LoadStyleBytes(std::span<const std::uint8_t> bytes, bool withNotes);
    // The pattern list's line: "  1 - 4  \tRock", or "  5 - ...\tRock" for
    // an open end (measures 1-based).
    std::string FormatRange() const;
};

class CDrumPatternList
{
public:
    const std::vector<CDrumData>& Entries() const { return m_aEntries; }
    int GetCount() const { return static_cast<int>(m_aEntries.size()); }
    // The entry at `index`; null outside the list.
    CDrumData* EntryAt(int index)
    {
        return index >= 0 && index < GetCount() ? &m_aEntries[static_cast<std::size_t>(index)]
                                                : nullptr;
    }

    // Number of entries with a style name.
    int CountNamed() const;
    // The first entry whose range holds `measure`; null when none does.
    const CDrumData* FindAt(std::int32_t measure) const;

    // Stable sort by first measure.
    void Sort();
    // Restores the invariant; `removeSilent` drops silent entries first.
    // Returns whether gaps were filled.
    bool Normalize(bool removeSilent);

    // Loads the strokes of every named entry that has none, in order; true
    // at the first entry that has strokes, false when none has.
    bool EnsureLoaded();

    // A pattern over begin..end (its style loaded); the previous last entry
    // ends at begin - 1.
    void AddRange(const std::string& name, std::int32_t begin, std::int32_t end);
    // A pattern from `begin` to the open end (its style loaded).
    void AddFrom(const std::string& name, std::int32_t begin);
    // A pattern one measure after the last entry's first (0 for an empty list).
    void AddAfterLast(const std::string& name);
    // Leaves one silent entry over the whole score.
    void DeleteAll();
    // Makes the selected entry silent and normalises; false without a selection.
    bool DeleteSelected();

    // Exchange the selected entry's range with its neighbour's, then sort
    // and normalise; false without a selection or a neighbour.
    bool SwapWithPrevious();
    bool SwapWithNext();

    // Selects the entry at `index` (-1 none; past the end selects the last).
    void Select(int index);
    int GetSelected() const { return m_nSelected; }
    CDrumData* GetSelectedEntry() { return EntryAt(m_nSelected); }
    bool IsFirstSelected() const { return m_nSelected == 0; }
    // No selection counts as the last.
    bool IsLastSelected() const { return m_nSelected < 0 || m_nSelected >= GetCount() - 1; }
    // For the selected entry: the nearest earlier named entry's begin + 1,
    // searching back to (not including) the first entry; 0 when there is
    // none or the first entry is selected.
    std::int32_t GetBeginLimit() const;
    // For the selected entry: kDrumEndLimit when it or a following entry
    // runs to the open end before a named entry is met; else the end - 1 of
    // the next named entry; else the selected entry's end.
    std::int32_t GetEndLimit() const;

private:
    void addAndNormalize(CDrumData entry);
    bool swapSelectedWith(int other);

    std::vector<CDrumData> m_aEntries;
    int m_nSelected = -1;
};
