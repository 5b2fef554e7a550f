/*
 * Turns each clean-up request into a short-lived pass object built on the caller's score and run
 * at once, so no pass state outlasts a call. Vertical alignment alone opens an undoable edit here
 * and closes it by the count of changes.
 */
#include "app/score_passes.h"

#include "vovdoc/score_object.h"

#include "notation_tools/chord_voice_commands.h"
#include "notation_tools/tool_edit.h"
#include "recognition/localizers/slur_voices.h"
#include "score_passes/chord_repair_pass.h"
#include "score_passes/join_voices_pass.h"
#include "score_passes/sign_overlap_pass.h"
#include "score_passes/slur_beam_pass.h"
#include "score_passes/system_end_slur_pass.h"
#include "score_passes/unison_accidental_pass.h"

void CProgramScorePasses::RunPass(CScore& score, CleanUpPass pass)
{
    // There is no default case: a value outside these five leaves the score untouched.
    switch (pass) {
    case CleanUpPass::ChordRepair:
        CChordRepairPass(score).Run();
        break;
    case CleanUpPass::SignOverlap:
        CSignOverlapPass(score).Run();
        break;
    case CleanUpPass::SystemEndSlur:
        CSystemEndSlurPass(score).Run();
        break;
    case CleanUpPass::SlurBeam:
        CSlurBeamPass(score).Run();
        break;
    case CleanUpPass::UnisonAccidental:
        CUnisonAccidentalPass(score).Run();
        break;
    }
}

void CProgramScorePasses::JoinVoicesPass(CScore& score, int distance, int flag, int staffSpace)
{
    CJoinVoicesPass(score, distance, flag, staffSpace).Run();
}

void CProgramScorePasses::FitRecognizedSlurs(CScore& score)
{
    AssignSlurVoices(score.GetContext(), 0);
}

void CProgramScorePasses::AlignVertically(CScore& score, int distance)
{
    // One undo step; nothing joined, or a store failure half way, puts the
    // score back as it was.
    CUndoableEdit edit(score, tool_edit::kScoreEdit);
    int changed = 0;
    // Any negative distance, not just -1, aligns the selected chords; 0 and up goes to the join as
    // its distance.
    if (distance < 0)
        changed = AlignSelectedChords(score);
    else
        changed = JoinHeldChords(score, distance);
    // A count of 0 or below takes the revert branch.
    if (changed > 0)
        edit.End(true);
    else
        edit.Revert();
}

CProgramScorePasses& ProgramScorePasses()
{
    // Built on the first call and shared by every later caller, so a chord library loaded through
    // it serves later respelling.
    static CProgramScorePasses passes;
    return passes;
}
