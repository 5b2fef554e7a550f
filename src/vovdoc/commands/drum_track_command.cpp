/*
 * Runs the two drum dialogs on copies and, on OK, stores the result and rebuilds the MIDI image.
 * The dialogs are reached through slots that other code fills, while the commands take theirs as a
 * parameter. Storing comes before the rebuild in both commands, so the rebuild runs with the new
 * data in place.
 */
#include "vovdoc/commands/drum_track_command.h"

#include "vovdoc/commands/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

// The cursor whose score part the Drum Set's MIDI rebuild takes.
constexpr int kDrumSetCursor = 1;

} // namespace

// The function-local static is built on first use, so a dialog can be installed even during static
// initialisation.
platform::CServiceSlot<IDrumTrackDialog*>& DrumTrackDialogSlot()
{
    static platform::CServiceSlot<IDrumTrackDialog*> slot;
    return slot;
}

IDrumTrackDialog* SetDrumTrackDialog(IDrumTrackDialog* dialog)
{
    return DrumTrackDialogSlot().Set(dialog);
}

IDrumTrackDialog* DrumTrackDialog()
{
    return DrumTrackDialogSlot().Installed();
}

platform::CServiceSlot<IDrumSetDialog*>& DrumSetDialogSlot()
{
    static platform::CServiceSlot<IDrumSetDialog*> slot;
    return slot;
}

IDrumSetDialog* SetDrumSetDialog(IDrumSetDialog* dialog)
{
    return DrumSetDialogSlot().Set(dialog);
}

IDrumSetDialog* DrumSetDialog()
{
    return DrumSetDialogSlot().Installed();
}

int OnAutomaticDrumTrack(CEMFDoc& doc, IDrumTrackDialog& dialog)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    CDrumPatternList patterns = doc.m_DrumTrack;
    if (!dialog.DoModal(patterns))
        return 0;
    {
        // The MIDI rebuild walks the score with the cursors.
        const CCursorGuard keep0(score, 0, false);
        // The guards live until the block closes, so they span the rebuild and end before the
        // document is marked modified.
        const CCursorGuard keep1(score, 1, false);
        const CCursorGuard keep2(score, 2, false);
        const CCursorGuard keep3(score, 3, false);
        doc.m_DrumTrack = patterns;
        RebuildScoreMidi(score->GetContext(), 0);
    }
    doc.SetModifiedFlag(true);
    return 1;
}

int OnDrumSet(CEMFDoc& doc, IDrumSetDialog& dialog, DrumSetKeys& keys)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    DrumSetKeys edited = keys;
    if (!dialog.DoModal(edited))
        return 0;
    keys = edited;
    // The document is not marked modified, since the keys belong to the program.
    RebuildScoreMidi(score->GetContext(), kDrumSetCursor);
    return 1;
}
