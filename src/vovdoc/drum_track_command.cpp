/*
 * Runs the two drum dialogs and holds the pointers through which they are installed. Both commands
 * follow one path: without a score they stop before showing anything, the dialog edits a copy, and
 * only OK stores the copy and rebuilds the MIDI image.
 */
#include "vovdoc/drum_track_command.h"

#include "vovdoc/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <utility>

namespace
{

IDrumTrackDialog* g_pDrumTrackDialog = nullptr;
IDrumSetDialog* g_pDrumSetDialog = nullptr;
// The cursor whose score part the Drum Set's MIDI rebuild takes.
constexpr int kDrumSetCursor = 1;

} // namespace

IDrumTrackDialog* SetDrumTrackDialog(IDrumTrackDialog* dialog)
{
    // Hands back the previous dialog, so a caller can restore it; neither is deleted here.
    return std::exchange(g_pDrumTrackDialog, dialog);
}

IDrumTrackDialog* DrumTrackDialog()
{
    return g_pDrumTrackDialog;
}

IDrumSetDialog* SetDrumSetDialog(IDrumSetDialog* dialog)
{
    return std::exchange(g_pDrumSetDialog, dialog);
}

IDrumSetDialog* DrumSetDialog()
{
    return g_pDrumSetDialog;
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
        const CCursorGuard keep1(score, 1, false);
        const CCursorGuard keep2(score, 2, false);
        const CCursorGuard keep3(score, 3, false);
        // The guards live until the end of this block, so they span the whole rebuild.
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
    // Cancel leaves `keys` untouched, whatever the dialog did to the copy.
    DrumSetKeys edited = keys;
    if (!dialog.DoModal(edited))
        return 0;
    keys = edited;
    RebuildScoreMidi(score->GetContext(), kDrumSetCursor);
    return 1;
}
