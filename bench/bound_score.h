#pragma once
// A score of the store, bound to its hidden MIDI document while it lives:
// what the benchmarks of a score's MIDI side build on. Made headless, as
// tests make them.

#include "midi/conversion/midi_link_table.h"
#include "store/score_header.h"
#include "store/undo_journal.h"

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

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
};
