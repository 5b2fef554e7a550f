// What the localizer holds blanked on the page, so that the recognisers
// after it see only what is left: the stems with their chords, the
// regions, clefs, signatures, barlines and rests; the staff lines run on
// through all of it.

#include "recognition/localizers/loc_interface.h"

#include "recognition/localizers/clef_changes_on_chords.h"

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/masking_steps.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/loc_exceptions.h"

namespace
{

// The staff-line strips of the mask are cut 2^3 times between breakpoints.
constexpr int kMaskLevels = 3;

template <class Visit> void ForEachStem(CLocalizer& localizer, Visit visit)
{
    for (int s = 0; s < localizer.CountStaves(); ++s) {
        CLocStave& stave = localizer.StaveInUse(s);
        for (int k = 0; k < stave.GetStemCount(); ++k) {
            try {
                visit(stave.m_Stems[k], stave.m_Params);
            } catch (const CLocExc&) {
                // This stem is passed over; the next one follows.
            }
        }
    }
}

void MarkStemsOnMask(CLocalizer& localizer, int lateOnly)
{
    ForEachStem(localizer, [&](CLocStem& stem, const CLocStaveParams& params) {
        stem.MarkOnMask(localizer.Mask(), lateOnly, params);
    });
}

} // namespace

int LocMaskRecognised(CLocalizer& localizer, CRecognitionPage& page, RecognitionJob& job,
                      const PageStaffTable& table)
{
    // A clef change over a chord goes before its box is blanked: the box of
    // an arpeggiated chord read as a clef took the arpeggio beside the
    // chord with it, and the sign scan found no stroke there.
    DropClefChangesOnChords(localizer);
    CLocPageMask& mask = localizer.Mask();
    mask.Init(page, job, table, kMaskLevels);
    localizer.SavePageCopy();
    // Nothing is masked yet: the page's runs are still the analysis's
    // encoding of this image, which the unmasked copy's encoding (when
    // the notes off the staff and the line symbols read the copy) gets
    // back from the mask.
    mask.KeepRuns();
    mask.SetNoClip(true);
    MarkStemsOnMask(localizer, 0);
    localizer.MarkListsOnMask();
    mask.ClearStaffStrips();
    mask.RebuildRle();
    // The accidentals the chords' heads find on the cleaned page.
    int measured = 0;
    ForEachStem(localizer, [&](CLocStem& stem, const CLocStaveParams& params) {
        stem.OrderNoteHeads();
        measured += stem.FindAccidentals(page, params, 1);
    });
    if (measured <= 0)
        return measured;
    DropCoveredHeads(localizer);
    MarkStemsOnMask(localizer, 1);
    mask.ClearStaffStrips();
    return mask.RebuildRle();
}
