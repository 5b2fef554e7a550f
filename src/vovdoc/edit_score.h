#pragma once
// CEditScore: a score object with the choices the editor keeps for the
// score, the bracketing of undoable edits, and a link to the interaction
// under way in the view that edits it (CScoreInteraction, which that view
// owns).

#include "store/records/mark_records.h"
#include "store/score_host.h"
#include "store/srect.h"
#include "vovdoc/played_note_queue.h"
#include "vovdoc/score_core.h"
#include "vovdoc/score_interaction.h"

#include <cstdint>
#include <memory>
#include <vector>

// The bit of the application's run-time mode word that says a note is being
// entered with the mouse (the program's kModeInsertTone).
inline constexpr std::uint32_t kRunModeMouseNoteEntry = 0x4000;

// A score object with its view's editing state is what the object cursors
// work on: it is their host.
class CEditScore : public CScoreCore, public IScoreHost
{
public:
    CEditScore(ScoreHeader* header, ScoreContext* context);
    // A gesture still under way in the interaction the score answers ends
    // here, while the score can take its edit's end; the interaction of a
    // view that outlives the score is let go.
    ~CEditScore();
    CEditScore(const CEditScore&) = delete;
    CEditScore& operator=(const CEditScore&) = delete;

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
    // Closes the open edit and gives the score back the state it had when the
    // edit began; the entry is dropped, so no undo or redo step is left.
    void RevertEdit() override;

    // Makes the continuation kinds of the cursor's row consistent: a
    // continuation line (kind 15 or 12) spreads back, as an empty line of
    // its kind, over every chord since the verse's last syllable, and that
    // syllable loses its hyphen; the row's first chord aligns its lines
    // left. Nothing while a lyric is being typed (lyric_continuations.cpp).
    void LayoutLyrics(int cursor) override;

    // Whether a note put in or moved now sounds: the document option "Sound
    // tone when inserting notes" is on and the run-time mode word that a
    // mouse note entry lent the score has kRunModeMouseNoteEntry set.
    bool IsInsertToneOn() const override;
    // The run-time mode word of a mouse note entry under way (null: none).
    void LendRunModeWord(std::uint32_t* word) { m_pRunModes = word; }

    // ---- Editing state ----------------------------------------------------------
    // The interaction under way in the view that edits the score. A score
    // no view edits (made by a script, recognition or a test) answers an
    // idle interaction of its own: made with the score and again when
    // first asked for after a view let go, dropped when a view's
    // interaction is attached, so no view's state is kept across views.
    CScoreInteraction& Interaction();
    const CScoreInteraction& Interaction() const;
    // Makes the view's interaction the one the score answers, unless
    // another view's already is (false then). Edit Shape is armed in it
    // when the editor is in Edit Shape mode. The view detaches it before
    // it goes.
    bool AttachInteraction(CScoreInteraction& interaction);
    // Ends the gestures under way in the view's interaction, while the score
    // can take their edits' end, and stops answering it; nothing when the
    // score answers another.
    void DetachInteraction(CScoreInteraction& interaction);
    // Whether the score answers this interaction (its view edits the score).
    bool Answers(const CScoreInteraction& interaction) const { return m_pInteraction == &interaction; }

    // Records or systems marked by the last rectangle or span marking.
    int MarkedCount() const { return m_nMarkedCount; }
    void SetMarkedCount(int count) { m_nMarkedCount = count; }

    // The voice chosen with the edit toolbar's voice buttons (1 to 5, 5 all).
    int ChosenVoice() const { return m_nVoiceSelect; }
    void ChooseVoice(int voice) { m_nVoiceSelect = voice; }

    // The staff (system and stave index) of the last stem mark toggled by a
    // click outside a wholly selected staff; -1 before any.
    int LastClickedSystem() const { return m_nLastClickedSystem; }
    int LastClickedStave() const { return m_nLastClickedStave; }
    void RememberClickedStaff(int system, int stave)
    {
        m_nLastClickedSystem = system;
        m_nLastClickedStave = stave;
    }

    // The notes that playback reports, which the view highlights.
    CPlayedNoteQueue& PlayedNotes() { return m_PlayedNotes; }
    const CPlayedNoteQueue& PlayedNotes() const { return m_PlayedNotes; }

    // The chord diagram the guitar chord tool inserts and the chord dialogs
    // edit, with the display flags and value a chord-diagram cursor carries.
    const ChordDiagramRecord& DefaultChord() const { return m_DefaultChord; }
    void SetDefaultChord(const ChordDiagramRecord& chord) { m_DefaultChord = chord; }
    std::uint8_t DefaultChordFlags() const { return m_bChordFlags; }
    int DefaultChordValue() const { return m_nChordValue; }

private:
    // The interaction the score answers: the editing view's, else the idle
    // one; null while neither exists.
    const CScoreInteraction* answered() const;

    // The editing view's interaction; not owned.
    CScoreInteraction* m_pInteraction = nullptr;
    // The idle interaction of a score no view edits.
    mutable std::unique_ptr<CScoreInteraction> m_pIdle;
    int m_nMarkedCount = 0;
    int m_nVoiceSelect = 1;
    int m_nLastClickedSystem = -1;
    int m_nLastClickedStave = -1;
    CPlayedNoteQueue m_PlayedNotes;
    ChordDiagramRecord m_DefaultChord{};
    std::uint8_t m_bChordFlags = 3;
    int m_nChordValue = 90;
    // The open edit took its snapshot: a revert has a state to go back to.
    bool m_bEditJournaled = false;
    std::uint32_t* m_pRunModes = nullptr;
};
