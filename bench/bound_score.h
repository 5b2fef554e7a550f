#pragma once
// A score of the store, bound to its hidden MIDI document while it lives:
// what the benchmarks of a score's MIDI side build on. Made headless, as
// tests make them.

#include "midi/conversion/midi_link_table.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <cstdint>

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

// One record of the type appended before the end record of the stave
// selected in cursor 0, its box at x when it has one; its offset, -1 when
// it cannot be made.
inline std::int32_t AppendToStave(ScoreContext* context, int type, int x)
{
    GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
    auto* record = static_cast<VovObject*>(
        static_cast<void*>(NewObject(context, 0, g_VovObjTypes[type].m_bSize, type)));
    if (record == nullptr)
        return -1;
    if (!IsPartTag(g_VovObjTypes[type].m_szTag))
        record->m_rcBox = {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 12), 40};
    return GetObjectOffset(context, 0);
}

// The conversion switched on and the score's one score part, of `staves`
// staves: staff n of every system plays as staff id n + 1.
inline void AddConvertedScorePart(ScoreHeader* header, ScoreContext* context, int staves)
{
    MidiLinkEnable(1);
    SetCurrentScoreHeader(header);
    InsertScorePart(header, context, 0, "Part", "P");
    SystemStaffTable& master = GetScoreCursor(context, 0)->m_pScorePart->m_Master;
    master.m_nDefined = 1;
    master.m_nCount = staves;
    for (int n = 0; n < staves; ++n) {
        master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        master.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n + 1);
    }
}
