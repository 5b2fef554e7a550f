#pragma once
// CEditScore: a score object with the editing state of its view, and the
// bracketing of undoable edits.

#include "editing/text_editor.h"
#include "store/records/mark_records.h"
#include "store/score_host.h"
#include "store/srect.h"
#include "vovdoc/drag_tracker.h"
#include "vovdoc/score_core.h"

#include <cstdint>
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

class IScoreView;

// The state of Edit Shape mode: what the pointer holds and where it grabbed it.
struct ShapeState {
    // 0 not armed, 1 armed with nothing held, 2 a whole object held, 3 a
    // handle of it held.
    int m_nState = 0;
    // The last point of the drag, page units.
    int m_nLastX = 0;
    int m_nLastY = 0;
    // The held record's offset in cursor 0's stave; -1 when none.
    int m_nHeldObject = -1;
    // The held record's box at the grab: left and top, right and bottom, each
    // pair as two 16-bit halves.
    std::uint32_t m_dwHeldLeftTop = 0;
    std::uint32_t m_dwHeldRightBottom = 0;
    // The held record's partner, kept by the release handling.
    int m_nPartner = -1;
    // The handle held, 0..3; -1 none.
    int m_nHandle = -1;
    // The tool id that stands for the held object's kind.
    int m_nKind = 0;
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
    // The score's own counter, which the score file keeps past every id it
    // read.
    std::uint16_t& GroupIdCounter() override { return m_nNextGroupId; }

    // True while an object is held in Edit Shape mode or a text is being
    // edited; edits are not bracketed then.
    bool HasPendingEdit() const;

    // Opens an undoable edit of a kind: 32 the whole score, 128 the system,
    // 256 the stave and the next system, 512 the stave. Any other kind opens
    // nothing.
    void BeginEdit(int kind) override;
    // Closes the open edit: with commit, records the state after it; without,
    // drops the entry that BeginEdit made.
    void EndEdit(bool commit) override;

    // ---- Editing state ----------------------------------------------------------
    // Records or systems marked by the last rectangle or span marking.
    int m_nMarkedCount = 0;
    // The voice chosen with the edit toolbar's voice buttons.
    int m_nVoiceSelect = 1;
    // The staff (system and stave index) of the last stem mark toggled by a
    // click outside a wholly selected staff; -1 before any.
    int m_nLastClickedSystem = -1;
    int m_nLastClickedStave = -1;
    PlayedNoteQueue m_PlayedNotes;
    // Armed when the score object is made in Edit Shape mode.
    ShapeState m_ShapeState;
    // The marked chords of a system dragged together.
    CDragTracker m_DragTracker;
    CTextEditor m_TextEditor;
    // The text-entry flags: the edit mode the text tool left when it made a
    // text for typing (0 none). With Insert (0x10) among them, the end of
    // that typing, or a click of the tool beside any text, goes back to
    // Insert.
    std::uint32_t m_dwTextEntryFlags = 0;
    // The view showing the score; null until the view is first updated.
    IScoreView* m_pView = nullptr;
    // The chord diagram the guitar chord tool inserts and the chord dialogs
    // edit, with the display flags and value a chord-diagram cursor carries.
    ChordDiagramRecord m_DefaultChord{};
    std::uint8_t m_bChordFlags = 3;
    int m_nChordValue = 90;
};
