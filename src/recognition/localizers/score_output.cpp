// The page written into the score: the beamed chords, the signature lists,
// every stem not yet stored as a chord, the chords laid out again, then the rests
// and the arpeggios. The score object holding the page's version is found
// once here and handed to every writer that needs it.

#include "recognition/localizers/loc_interface.h"

#include "editing/editor_state.h"
#include "layout/note_column_layout.h"
#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

void WriteChords(CLocalizer& localizer, ScoreContext* context, int cursor)
{
    for (int s = 0; s < localizer.CountStaves(); ++s) {
        if (SelectStaveByPageIndex(context, cursor, s) == 0)
            continue;
        CLocStave& stave = localizer.StaveInUse(s);
        for (int k = 0; k < stave.GetStemCount(); ++k) {
            CLocStem& stem = stave.m_Stems[k];
            if (stem.m_bStored != 0)
                continue;
            try {
                stem.StoreChordToVov(context, cursor, stave.m_Params, 0, -1, 0, 0, nullptr);
            } catch (const CLocExc&) {
                // This chord is lost; the next stem follows.
            }
        }
    }
}

// Every chord of every stave of the page laid out again as a recognised
// chord, now that its heads, stems and marks are all in.
void RelayoutChords(ScoreContext* context, int cursor, IScoreHost& score)
{
    if (GetCursorLevel(context, cursor) >= SL_SYSTEM)
        UnselectSystem(context, cursor);
    for (int s = 0; SelectStaveByPageIndex(context, cursor, s) != 0; ++s) {
        for (std::uint8_t* object = FirstObject(context, cursor); object != nullptr;
             object = NextObject(context, cursor)) {
            if (!HasTag(object, "vrte"))
                continue;
            const int offset = GetObjectOffset(context, cursor);
            LayoutNoteColumn(score, offset, kColumnRecognised, cursor, 0);
            GoToObject(context, cursor, offset);
        }
    }
}

// The dynamics marks with the run's velocities, then the pedal signs.
void WriteMarks(CLocalizer& localizer, ScoreContext* context, int cursor, IScoreHost& score)
{
    for (int i = 0; i < kDynamicsLists; ++i) {
        CLocDynamicsList& list = localizer.Dynamics().List(i);
        list.SetVelocities(&localizer.Settings().m_abDynamicsVelocity);
        list.WriteToSystem(context, cursor, &score);
    }
    localizer.PedalWide().WriteToSystem(context, cursor, &score);
    localizer.PedalCompact().WriteToSystem(context, cursor, &score);
}

} // namespace

int LocWriteToScore(CLocalizer& localizer, ScoreContext* context, int cursor)
{
    // Without an open document holding the version, only what the cursors
    // alone can write goes in: the chord layout, the marks and the line
    // symbols need the score object.
    CScore* score = GetScoreOfContext(context);
    localizer.CrossLinks().WriteToSystem(context, cursor, score);
    localizer.Clefs().WriteToSystem(context, cursor, score);
    localizer.KeySignatures().WriteToSystem(context, cursor, score);
    localizer.TimeSignatures().WriteToSystem(context, cursor, score);
    WriteChords(localizer, context, cursor);
    if (score != nullptr)
        RelayoutChords(context, cursor, *score);
    localizer.Rests().WriteToSystem(context, cursor, score);
    localizer.Arpeggios().WriteToScore(context, cursor);
    if (score == nullptr)
        return 1;
    WriteMarks(localizer, context, cursor, *score);
    localizer.LineSymbols().WriteToScore(context, cursor, *score, TheEditorState());
    return 1;
}
