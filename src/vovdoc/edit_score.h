#pragma once
// CEditScore: a score object with the editing state of its view, and the
// bracketing of undoable edits.

#include "store/records/mark_records.h"
#include "store/score_host.h"
#include "vovdoc/score_core.h"

#include <cstdint>
#include <string>
#include <vector>

// The notes that playback reports, which the view highlights: a ring of 64
// events and a grid of 32 score parts by 36 staves of slots.
struct PlayedNoteQueue {
    struct Event {
        std::uint32_t m_dwFirst;
        std::uint32_t m_dwSecond;
        std::uint16_t m_wThird;
    };
    static constexpr int kEvents = 64;
    Event m_aEvents[kEvents]{};
    std::uint32_t m_nWriteCount = 0;
    std::uint32_t m_nReadIndex = 0;
    std::int16_t m_anSlots[kMaxScoreParts][kMaxStaves];

    PlayedNoteQueue();
};

// The in-place text and lyric editor's state.
struct CTextEditor {
    bool m_bEditing = false;
};

// A score object with its view's editing state is what the object cursors
// work on: it is their host.
class CEditScore : public CScoreCore, public IScoreHost
{
public:
    CEditScore(ScoreHeader* header, ScoreContext* context);

    // ---- The object cursors' host ------------------------------------------------
    ScoreHeader* GetHeader() const override { return CScoreCore::GetHeader(); }
    ScoreContext* GetContext() override { return CScoreCore::GetContext(); }
    CTextStyleTable* GetTextStyles() override { return &m_TextStyles; }
    int CopyCursorPosition(int destination, int source, int depth) override
    {
        return CScoreCore::CopyCursorPosition(destination, source, depth);
    }
    int GetStaffEntryPart(int cursor, int n) const override
    {
        return CScoreCore::GetStaffEntryPart(cursor, n);
    }
    int SelectStaveOfPart(int cursor, int part) override
    {
        return CScoreCore::SelectStaveOfPart(cursor, part);
    }

    // True while an object is dragged or a text edit is pending; edits are not
    // bracketed then.
    bool HasPendingEdit() const;

    // Opens an undoable edit of a kind: 32 the whole score, 128 the system,
    // 256 the stave and the next system, 512 the stave. Any other kind opens
    // nothing.
    void BeginEdit(int kind) override;
    // Closes the open edit: with commit, records the state after it; without,
    // drops the entry that BeginEdit made.
    void EndEdit(bool commit) override;

    int m_nMarkedCount = 0;
    int m_nVoiceSelect = 1;
    PlayedNoteQueue m_PlayedNotes;
    int m_bEditOption = 0;
    int m_nDragIndex = -1;
    std::vector<ScorePos> m_Selection;
    std::vector<ScorePos> m_aMarkedSystems;
    std::vector<ScorePos> m_aMarkedObjects;
    std::vector<std::string> m_aPendingTexts;
    CTextEditor m_TextEditor;
    std::uint32_t m_dwEditFlags = 0;
    int m_nLyricLine = 0;
    ChordDiagramRecord m_DefaultChord{};
};
