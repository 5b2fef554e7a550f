#pragma once
// IScoreHost: the score object as the object cursors and the classes built on
// them see it. The document's score object is the host in the program; the
// store only needs the few services below, so it does not depend on the layer
// that owns the score object.
//
// The placement services belong to the view and the editor. Until a host has
// them, it answers as a score without a view does: nothing is re-placed, the
// text box cannot be fitted (-1), nothing is re-sorted, no chord is laid out
// again. Tempo marks, chord diagrams, marks, key and time signatures and
// ties are placed by the symbol placement that start-up installs
// (IScorePlacement) for every host that does not place them itself.

#include "platform/service_slot.h"
#include "store/score_tree.h"
#include "store/srect.h"

#include <cstdint>
#include <functional>

class CTextStyleTable;
class IScoreHost;

// The symbol placement of the editor (layout/host_placement.h), reached by
// every host; each returns the record's offset, -1 for a negative offset.
class IScorePlacement
{
public:
    virtual ~IScorePlacement() = default;
    virtual int PlaceTempoMark(IScoreHost& score, int cursor, int offset, int x, bool staveX) = 0;
    virtual int PlaceChordDiagram(IScoreHost& score, int cursor, int offset, int x, bool noShift,
                                  bool makeStaveRelative) = 0;
    virtual int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset) = 0;
    // As IScoreHost's services of the same names; a placement without them
    // keeps the boxes.
    virtual void PlaceKeySignature(IScoreHost& /*score*/, int /*cursor*/, int /*offset*/,
                                   int /*x*/)
    {
    }
    virtual void PlaceTimeSignature(IScoreHost& /*score*/, int /*cursor*/, int /*offset*/,
                                    int /*x*/)
    {
    }
    virtual void LayoutTie(IScoreHost& /*score*/, int /*start*/, int /*end*/, SPoint /*from*/,
                           SPoint /*to*/, bool /*sameWord*/)
    {
    }
    // Lays out the beam group of the stem at `stem` in the cursor `row`'s
    // stave in a beam layout mode (1 automatic, 2 down, 3 up); the stem's
    // offset, -1 for a negative one. A placement without beam layout keeps
    // the group as it is.
    virtual int LayoutBeamGroup(IScoreHost& /*score*/, int stem, int /*mode*/, int /*row*/)
    {
        return stem < 0 ? -1 : stem;
    }
    // As IScoreHost::SortObjectIntoRow; a placement without it leaves the
    // record where it is.
    virtual int SortObjectIntoRow(IScoreHost& /*score*/, int /*cursor*/, int /*offset*/)
    {
        return 0;
    }
    // As IScoreHost::LayoutNoteColumn; a placement without it keeps the
    // chord as it is.
    virtual int LayoutNoteColumn(IScoreHost& /*score*/, int chord, int /*mode*/, int /*cursor*/,
                                 int /*flagPosition*/)
    {
        return chord < 0 ? -1 : chord;
    }
    // The glissando passes of the layout, for the editing operations below
    // it: the smallest reach of a partner among the linked single-note
    // stems of the cursor's stave (256 same stave, 128 next system, 64 next
    // page), and the repair of every stave below cursor 0's node of a level
    // code (32 score, 64 score part, 128 page, 256 system) with cursor 0
    // put back. A placement without them finds no link and repairs nothing:
    // 0.
    virtual int MinGlissandoScope(IScoreHost& /*score*/, int /*cursor*/) { return 0; }
    virtual int ApplyToScoreLevel(IScoreHost& /*score*/, int /*level*/) { return 0; }
};

// The installed placement (not owned; null: none, boxes are kept).
platform::CServiceSlot<IScorePlacement*>& ScorePlacementSlot();
IScorePlacement* InstalledScorePlacement();
// Installs the placement (null removes it) and returns the previous one.
IScorePlacement* SetScorePlacement(IScorePlacement* placement);

class IScoreHost
{
public:
    virtual ~IScoreHost() = default;

    virtual ScoreHeader* GetHeader() const = 0;
    // Makes the header current and returns the version that is the score.
    virtual ScoreContext* GetContext() = 0;
    // The score's text styles; never null.
    virtual CTextStyleTable* GetTextStyles() = 0;

    // Selects in `destination` the score part, page, system and stave of
    // `source`, down to `depth` (a level code); `depth` on success, else 0.
    virtual int CopyCursorPosition(int destination, int source, int depth) = 0;
    // The part of row `n` of the staff table of the cursor's system; -1 none.
    virtual int GetStaffEntryPart(int cursor, int n) const = 0;
    // Selects in the cursor's system the stave that shows `part`; its index,
    // -1 when there is none.
    virtual int SelectStaveOfPart(int cursor, int part) = 0;

    // Brackets an undoable edit of a kind (256: the stave and the next system).
    virtual void BeginEdit(int kind) = 0;
    virtual void EndEdit(bool commit) = 0;
    // Closes the open edit by putting back what it changed and dropping its
    // entry, so a refused edit leaves neither changed bytes nor an undo step.
    // A host without a journal to go back through only drops the entry.
    virtual void RevertEdit() { EndEdit(false); }

    // ---- Placement by the view and the editor -----------------------------------
    // Each returns the record's offset, -1 for a negative offset.
    virtual int PlaceTempoMark(int cursor, int offset, int x, bool staveX)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            return placement->PlaceTempoMark(*this, cursor, offset, x, staveX);
        return offset < 0 ? -1 : offset;
    }
    virtual int PlaceChordDiagram(int cursor, int offset, int x, bool noShift,
                                  bool makeStaveRelative)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            return placement->PlaceChordDiagram(*this, cursor, offset, x, noShift,
                                                makeStaveRelative);
        return offset < 0 ? -1 : offset;
    }
    virtual int PlaceMarkSymbol(std::uint32_t tag, int offset)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            return placement->PlaceMarkSymbol(*this, tag, offset);
        return offset < 0 ? -1 : offset;
    }
    // Moves the record to its place in the staff's record order; its new
    // offset when it moved, otherwise 0 or less.
    virtual int SortObjectIntoRow(int cursor, int offset)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            return placement->SortObjectIntoRow(*this, cursor, offset);
        return 0;
    }
    // Measures the text of the "text" record and stores its box; -1 when the
    // offset is -1 or there is no view to measure with.
    virtual int FitTextBox(int /*cursor*/, int /*offset*/) { return -1; }
    // Lays out the lyric lines of the cursor's stave again.
    virtual void LayoutLyrics(int /*cursor*/) {}
    // Places the key signature at `offset` of the cursor's stave at the stave
    // x (its accidentals from the old key and the new) and sets its box.
    // Without a placement the box is kept.
    virtual void PlaceKeySignature(int cursor, int offset, int x)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            placement->PlaceKeySignature(*this, cursor, offset, x);
    }
    // Sets the box of the time signature at `offset` at the stave x from its
    // glyph's width. Without a placement the box is kept.
    virtual void PlaceTimeSignature(int cursor, int offset, int x)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            placement->PlaceTimeSignature(*this, cursor, offset, x);
    }
    // Lays the tie out again between its start record and its end record (the
    // cursor 0 stave's offsets) from the page point `from` to the page point
    // `to`; `sameWord` tells whether the end record's word at byte 36 equals
    // its word at byte 10 (the curve's end at the top of its box: a tie
    // below the notes). Without a placement the tie keeps its boxes.
    virtual void LayoutTie(int start, int end, SPoint from, SPoint to, bool sameWord)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            placement->LayoutTie(*this, start, end, from, to, sameWord);
    }

    // ---- Layout and numbering -----------------------------------------------------
    // Re-stems the beam group of the stem at `stem` of cursor 0's stave:
    // direction -1 lays it out pointing down, 1 up, anything else as the
    // notes want.
    virtual void SetStem(int stem, int direction)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            placement->LayoutBeamGroup(*this, stem, BeamLayoutModeOf(direction), 0);
    }
    static int BeamLayoutModeOf(int direction)
    {
        return direction == -1 ? 2 : direction == 1 ? 3 : 1;
    }
    // Whether a note inserted or moved now is sounded: the editor's option is
    // on and a note entry with the mouse is under way. Only the editor's
    // score object knows; any other host answers no.
    virtual bool IsInsertToneOn() const { return false; }
    // Lays out the chord ("vrte" or "grcn") at the offset of the cursor's
    // stave again: its stems, heads, accidentals, dots and flags. `mode` and
    // `flagPosition` go to the stem layout. The offset; -1 for a negative
    // offset. Without an installed placement nothing changes.
    virtual int LayoutNoteColumn(int chord, int mode, int cursor, int flagPosition)
    {
        if (IScorePlacement* placement = InstalledScorePlacement())
            return placement->LayoutNoteColumn(*this, chord, mode, cursor, flagPosition);
        return chord < 0 ? -1 : chord;
    }
    // The score's next group id, after which the counter rises by one; ids
    // are never handed out twice, and never 0 (a group without an id).
    std::uint16_t TakeGroupId();
    // The score's counter of group ids. A host that does not keep the
    // score's counter counts in one of its own, from 1.
    virtual std::uint16_t& GroupIdCounter() { return m_nOwnGroupId; }

private:
    std::uint16_t m_nOwnGroupId = 1;
};

// An undoable edit of one kind (UA_SCORE, UA_SYSTEM_GROUP, UA_STAVE_GROUP or
// UA_STAVE), open for the life of the scope: the journal takes the state
// before the edit when the scope opens and the state after it when the scope
// ends, however it ends, so that an early return or an exception cannot leave
// an edit open. Cancel drops the journal entry instead, for an edit that
// changed nothing; Revert also puts back what the edit changed, for an edit
// that was refused half way; End closes it before the scope does.
class CUndoableEdit
{
public:
    CUndoableEdit(IScoreHost& host, int kind) : m_host(host) { m_host.BeginEdit(kind); }
    ~CUndoableEdit()
    {
        if (!m_bClosed)
            m_host.EndEdit(true);
    }
    CUndoableEdit(const CUndoableEdit&) = delete;
    CUndoableEdit& operator=(const CUndoableEdit&) = delete;

    void Cancel() { End(false); }
    void Revert()
    {
        if (!m_bClosed)
            m_host.RevertEdit();
        m_bClosed = true;
    }
    // Closes the edit now: recorded with `commit`, otherwise dropped.
    void End(bool commit)
    {
        if (!m_bClosed)
            m_host.EndEdit(commit);
        m_bClosed = true;
    }

private:
    IScoreHost& m_host;
    bool m_bClosed = false;
};

// The host of a score version, for the entry points that are called with a
// version instead of a score object. The layer that owns the score objects
// installs the lookup; without one every version has no host.
using ScoreHostLookup = std::function<IScoreHost*(ScoreContext*)>;
// Installs the lookup and returns the previous one.
ScoreHostLookup SetScoreHostLookup(ScoreHostLookup lookup);
platform::CServiceSlot<ScoreHostLookup>& ScoreHostLookupSlot();
// The host of the version; null for a null version or without a lookup.
IScoreHost* FindScoreHostOfContext(ScoreContext* context);
