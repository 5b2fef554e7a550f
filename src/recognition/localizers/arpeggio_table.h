#pragma once
// CLocArpeggioTable: the thin vertical strokes of a page that stand left of
// chords, kept until the page is written. Pieces of one broken stroke are
// joined; each stroke knows which staves it reaches (its own, and the one
// above or below when it runs into it). When the page is written, each
// stroke goes to the first chord just right of it whose stems it passes:
// an "arpg" record is inserted between the chord's "vrte" and its first
// stem, and the stems it passes are marked arpeggiated. A stroke through
// two staves is written in both with one object id.
//
// Candidates are page pixels {left, top, right, bottom}; record boxes are
// relative to their stave's origin (the left and top of its rectangle).

#include "platform/rect.h"
#include "store/srect.h"

#include <array>
#include <cstdint>

class CLocalizer;
struct ScoreContext;

inline constexpr int kMaxArpeggios = 100;

class CLocArpeggioTable
{
public:
    // `localizer` gives the staves' lines and the run's settings.
    explicit CLocArpeggioTable(CLocalizer* localizer) : m_pLocalizer(localizer) {}

    // Empties the table for the next page, its object ids included, so that
    // a later page never writes an id an earlier page used. Returns 1.
    int Reset();
    // Stores the stroke found on stave `stave`, or joins it to a stored
    // stroke it continues upwards or downwards. 1 when stored or joined, 0
    // when the table is full (the stroke is dropped).
    int AddCandidate(int left, int top, int right, int bottom, int stave);
    // Writes every stroke into the page selected in `cursor`, then empties
    // the table. 1 when every system was walked; 0 when a system or stave
    // cannot be selected or a system has no staves (what was written stays).
    int WriteToScore(ScoreContext* context, int cursor);

    int GetCount() const { return m_nCount; }
    const LRect& GetRect(int k) const { return m_Rects[static_cast<std::size_t>(k)]; }
    int GetFirstStave(int k) const { return m_FirstStave[static_cast<std::size_t>(k)]; }
    int GetLastStave(int k) const { return m_LastStave[static_cast<std::size_t>(k)]; }
    int GetObjectId(int k) const { return m_ObjectIds[static_cast<std::size_t>(k)]; }
    double GetTolerance() const { return m_dHorzTolerance; }

private:
    // A record written for a stroke through two staves, found again at the
    // end of WriteToScore by its stave and offset.
    struct IdUse {
        std::uint16_t id = 0;
        std::int16_t records = 0;
        std::int16_t stave = 0;  // within its system
        std::int16_t system = 0;
        std::int32_t offset = -1; // of the first record in its stave's stream
    };

    void ComputeStaveSpan(int stave, int k);
    // The first unused stroke of page stave `stave` that stands just left
    // of `box` (stave coordinates) and overlaps it vertically; -1 when none.
    int FindForChord(int stave, const SRect& box) const;
    // Marks the stems of the chord current in the cursor that stroke `k`
    // passes, and inserts its record before the first stem; 0 (nothing
    // written) when it passes none.
    int InsertArpeggio(ScoreContext* context, int cursor, int k, int staveBase, int stave, int system);
    void NarrowSingleRecords(ScoreContext* context, int cursor);

    CLocalizer* m_pLocalizer;
    std::int16_t m_nCount = 0;
    double m_dHorzTolerance = 0.0;
    double m_dVertTolerance = 0.0;
    LRect m_rcOrigin{}; // the stave being written: its left and top
    std::array<LRect, kMaxArpeggios> m_Rects{};
    std::array<std::uint8_t, kMaxArpeggios> m_Used{};
    std::int16_t m_nIdUses = 0;
    std::array<IdUse, kMaxArpeggios> m_IdUses{};
    std::array<std::uint16_t, kMaxArpeggios> m_ObjectIds{};
    std::array<std::int16_t, kMaxArpeggios> m_FirstStave{};
    std::array<std::int16_t, kMaxArpeggios> m_LastStave{};
};
