/*
 * Repairs a score after recognition and joins its voices. The work itself is done by an installed
 * set of passes, reached through a slot that starts with a set that does nothing, so callers need
 * no null check. The clean-up respells chord diagrams, runs repair passes, and calls the same
 * voice joining that the menu command uses, with a distance taken from the options block instead
 * of a dialog. The remaining slur and accidental passes then work on the joined score.
 */
#include "vovdoc/commands/recognition_cleanup.h"

#include "store/records/staff_records.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "platform/vov_document_block.h"
#include "store/vov_object.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstddef>

namespace
{

// Byte of the "VOVDocument" block: how far apart voices may stand to be
// joined after a recognition (0 not joined, 1 an eighth of the staff
// space, k > 1 a quarter of it times k - 1).
constexpr std::size_t kJoinAfterRecognitionByte = 46;
// The flag of every join the program asks for.
constexpr int kJoinFlag = 1;

} // namespace

platform::CServiceSlot<IScorePasses*>& ScorePassesSlot()
{
    // Declared before the slot, which is constructed with its address and falls back on it.
    static IScorePasses none;
    static platform::CServiceSlot<IScorePasses*> slot(&none);
    return slot;
}

IScorePasses* SetScorePasses(IScorePasses* passes)
{
    return ScorePassesSlot().Set(passes);
}

IScorePasses& ScorePasses()
{
    return *ScorePassesSlot().Get();
}

int JoinVoices(CEMFDoc& doc, int distance, int flag, IJoinVoicesDialog* dialog)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    if (distance != -1) {
        doc.m_nJoinDistance = distance;
    } else {
        // A missing dialog counts as Cancel, so a distance of -1 without one changes nothing.
        const std::optional<int> asked =
            dialog != nullptr ? dialog->AskDistance(doc.m_nJoinDistance) : std::nullopt;
        if (!asked)
            return 0;
        doc.m_nJoinDistance = *asked;
    }
    IScorePasses& passes = ScorePasses();
    passes.JoinVoicesPass(*score, doc.m_nJoinDistance, flag, doc.m_nStaffSpace);
    ScoreContext* context = score->GetContext();
    const CCursorGuard guard(score, 0, true);
    ResetCursor(context, 0);
    const int parts = GetScorePartCount(context);
    // The alignment pass works on the score part selected in cursor 0, so each part is selected in
    // turn and released before the next.
    for (int part = 0; part < parts && SelectScorePart(context, 0, part) != 0; ++part) {
        passes.AlignVertically(*score, doc.m_nJoinDistance);
        UnselectScorePart(context, 0);
    }
    // The joined chords are shown and the score counts as changed.
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
    return 1;
}

int RespellChordDiagrams(CEMFDoc& doc)
{
    CScore* score = doc.GetScore();
    IScorePasses& passes = ScorePasses();
    if (score == nullptr || !passes.LoadChordLibrary())
        return 0;
    ForEachStaveBlock(*score->GetContext(), [&](std::uint8_t* block) {
        // The key starts at 0 for every block, so a key never carries over from one stave to
        // another. A diagram ahead of the first key signature is respelled with 0, and one after a
        // key of kind 16 with 16.
        std::uint8_t keyKind = 0;
        ForEachRecordInBlock(block, [&](std::uint8_t* record) {
            if (GetObjectType(record) == OT_KYSG)
                keyKind = reinterpret_cast<const KeySignatureRecord*>(record)->m_bKind;
            else if (GetObjectType(record) == OT_GUCH)
                passes.RespellChordDiagram(record, keyKind);
        });
    });
    return 1;
}

void CleanUpAfterRecognition(CEMFDoc& doc)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return;
    IScorePasses& passes = ScorePasses();
    // The result is not needed: without a chord library the diagrams keep their naming and the
    // other passes still run.
    RespellChordDiagrams(doc);
    passes.RunPass(*score, CleanUpPass::ChordRepair);
    passes.RunPass(*score, CleanUpPass::SignOverlap);
    // With a staff space of 16, the values 1, 2 and 3 give distances of 2, 4 and 8. The product is
    // formed before the division to lose less in rounding: a space of 10 with value 4 gives 30 / 4
    // = 7, not 3 * 2 = 6.
    const int join = g_VovDocBlock.Byte(kJoinAfterRecognitionByte);
    // JoinVoices redraws the views itself, so only the branch without joining has to do it here.
    if (join == 0)
        doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
    else
        JoinVoices(doc, join == 1 ? doc.m_nStaffSpace / 8 : (join - 1) * doc.m_nStaffSpace / 4,
                   kJoinFlag, nullptr);
    if (GetPageCount(score->GetContext(), 0) > 1)
        passes.RunPass(*score, CleanUpPass::SystemEndSlur);
    passes.RunPass(*score, CleanUpPass::SlurBeam);
    passes.RunPass(*score, CleanUpPass::UnisonAccidental);
    passes.FitRecognizedSlurs(*score);
}
