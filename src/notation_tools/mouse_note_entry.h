#pragma once
// The run-time mode word's note-entry bit around a mouse note edit.

#include "vovdoc/score_object.h"

#include <cstdint>

// Sets bit kRunModeMouseNoteEntry of the run-time mode word for a mouse note
// entry and lends the word to the score, so that the store sounds the new
// note when the tone option is on; the bit is cleared however the entry ends.
class CMouseNoteEntry
{
public:
    CMouseNoteEntry(CScore& score, std::uint32_t* runModes) : m_Score(score), m_pRunModes(runModes)
    {
        if (m_pRunModes == nullptr)
            return;
        *m_pRunModes |= kRunModeMouseNoteEntry;
        m_Score.LendRunModeWord(m_pRunModes);
    }
    ~CMouseNoteEntry()
    {
        if (m_pRunModes == nullptr)
            return;
        *m_pRunModes &= ~kRunModeMouseNoteEntry;
        m_Score.LendRunModeWord(nullptr);
    }
    CMouseNoteEntry(const CMouseNoteEntry&) = delete;
    CMouseNoteEntry& operator=(const CMouseNoteEntry&) = delete;

private:
    CScore& m_Score;
    std::uint32_t* m_pRunModes;
};
