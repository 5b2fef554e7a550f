#pragma once
// A score of the store, bound to its hidden MIDI document while it lives:
// what the benchmarks of a score's MIDI side build on. Made headless, as
// tests make them.

#include "midi/conversion/midi_link_table.h"
#include "store/score_header.h"
#include "store/undo_journal.h"

// The shape of the mirror and conversion benchmarks' score: 32 pages of 12
// systems of 4 staves, 4 measures to a staff and 8 notes to a measure.
namespace mirror_score
{
inline constexpr int kPages = 32;
inline constexpr int kSystemsPerPage = 12;
inline constexpr int kStaves = 4;
inline constexpr int kMeasuresPerStaff = 4;
inline constexpr int kNotesPerMeasure = 8;
} // namespace mirror_score

class CBoundScore
{
public:
    CBoundScore() : m_pHeader(NewScoreHeader()), m_pContext(InitScoreHeader(m_pHeader))
    {
        MidiLinkCreateDoc(m_pHeader, m_pContext);
    }
    ~CBoundScore()
    {
        MidiLinkRemoveDoc(m_pHeader);
        CloseJournal(m_pHeader);
    }
    CBoundScore(const CBoundScore&) = delete;
    CBoundScore& operator=(const CBoundScore&) = delete;

    ScoreHeader* Header() const { return m_pHeader; }
    ScoreContext* Context() const { return m_pContext; }
    CMidDoc& Doc() const { return *MidiLinkFind(m_pHeader, nullptr); }

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
};
