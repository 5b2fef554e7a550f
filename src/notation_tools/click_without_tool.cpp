// A click in the score with no tool: the clicked chord becomes current and
// the clicked record is placed again, or shown or hidden while hidden
// symbols are edited.

#include "editing/edit_mode.h"
#include "layout/beam_lines.h"
#include "layout/record_locators.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "selection/hit_test.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/stave_scans.h"
#include "store/tagged_cursors.h"
#include "store/vov_object.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tool_pickup.h"
#include "vovdoc/score_object.h"

#include <cstring>

namespace
{

// The column layout a clicked chord gets again.
constexpr int kChordLayoutMode = 4;
// Hidden-bit modes of SetObjectHidden.
constexpr int kToggleHidden = 2;

bool isChordPart(const std::uint8_t* record)
{
    return HasTag(record, "vrte") || HasTag(record, "grcn") || HasTag(record, "stem") ||
           HasTag(record, "not~");
}

// The clicked chord is laid out again in one stave edit.
int relayoutChord(CScore& score, int offset)
{
    int chord = -1;
    int stem = -1;
    int note = -1;
    LocateChordParts(score, 0, offset, chord, stem, note);
    if (chord < 0)
        return 0;
    return tool_edit::InStaveEdit(
        score, [&] { return score.LayoutNoteColumn(chord, kChordLayoutMode, 0, 0) < 0 ? 0 : 4; });
}

// The kinds placed again besides the chord's parts.
bool isPlacedAgain(const std::uint8_t* record)
{
    for (const char* tag : {"repe", "clef", "tmsg", "kysg", "temp", "dyns", "arpg", "tupl", "barl"})
        if (HasTag(record, tag))
            return true;
    return false;
}

// The undo kind of a re-place or a hidden toggle: a barline or an arpeggio
// reaches the other staves of its system, anything else only its own.
int editKindOf(const std::uint8_t* record)
{
    return HasTag(record, "barl") || HasTag(record, "arpg") ? tool_edit::kSystemEdit : tool_edit::kStaveEdit;
}

// Places the record again by its kind inside one undoable edit; 4, or 0 for
// a kind that is not.
int placeAgain(CScore& score, int offset)
{
    const std::uint8_t* record = StaveBytes(score, 0, offset);
    if (isChordPart(record))
        return relayoutChord(score, offset);
    if (!isPlacedAgain(record))
        return 0;
    const CUndoableEdit edit(score, editKindOf(record));
    if (HasTag(record, "repe"))
        PlaceRepeatSign(score, offset);
    else if (HasTag(record, "clef"))
        PlaceObjectGlyph(score, offset, GetObjectX(record), 0);
    else if (HasTag(record, "tmsg"))
        PlaceTimeSignature(score, offset,
                           reinterpret_cast<const TimeSignatureRecord*>(record)->m_nX, 0);
    else if (HasTag(record, "kysg"))
        PlaceKeySignature(score, offset, reinterpret_cast<const KeySignatureRecord*>(record)->m_nX,
                          0);
    else if (HasTag(record, "temp"))
        PlaceTempoWord(score, offset);
    else if (HasTag(record, "dyns"))
        PlaceDynamicsMark(score, offset);
    else if (HasTag(record, "arpg")) {
        const CCursorKeep keep(score, 0);
        CArpeggioCursor(&score, 0, offset).LinkArpeggio(-1);
    } else if (HasTag(record, "tupl")) {
        LayoutTuplet(score, offset);
        RelayoutTuplets(score, 0);
    } else if (HasTag(record, "barl"))
        PlaceBarline(score, offset);
    return 4;
}

} // namespace

int OnClickWithoutTool(CScore& score, SPoint page, bool buttonStillDown)
{
    SPoint stavePoint = page;
    int offset = HitTestObject(score, 0, stavePoint);
    if (offset < 0)
        return 0;
    ObjScan scan(&score, 0);
    const int stem = scan.FindStemAt(page.x, page.y);
    if (stem >= 0)
        offset = stem;
    SetChordCursorAt(score, 0, offset);
    if (!buttonStillDown)
        return -1;
    if (tool_edit::EditingHiddenSymbols()) {
        const CUndoableEdit edit(score, editKindOf(StaveBytes(score, 0, offset)));
        SetObjectHidden(score, 0, offset, kToggleHidden);
        return 4;
    }
    return placeAgain(score, offset);
}
