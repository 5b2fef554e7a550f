/*
 * Carries out edits that reach across a whole score: the number its measures start from, and the
 * agreement of clefs, key signatures and time signatures from system to system, with rests for
 * empty measures. Each command takes the score from the document, lets the dialogs interface
 * supply the choices, edits, then marks the document modified and refreshes its views. The
 * unifying commands hold two guards during the edit, one delaying the MIDI rebuild and one
 * covering the undo step. After recognition, a read-only walk over the score first decides whether
 * unifying is needed at all.
 */
#include "vovdoc/commands/score_wide_commands.h"

#include "editops/note_insertion.h"
#include "editops/signature_unify.h"
#include "platform/vov_document_block.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace
{

constexpr int kWholeScoreEdit = 32;
// The walk has its own cursor, so cursor 0 isn't moved by it.
constexpr int kUnifyWalk = 3;
// Index of the block's word whose kDocUnifyAfterRecognition bit keeps the last confirmed answer.
constexpr int kUnifyFlagsWord = 42;

// Automatic MIDI refresh is off for as long as it lives; then the image is
// rebuilt once for the score.
class CBatchMidi
{
public:
    explicit CBatchMidi(CScore& score) : m_Score(score) { m_SyncOff.emplace(); }
    ~CBatchMidi()
    {
        // Members are destroyed only after this body has run, so without the explicit reset the
        // rebuild would happen while refresh is still paused.
        m_SyncOff.reset();
        RebuildScoreMidi(m_Score.GetContext(), 1);
    }
    CBatchMidi(const CBatchMidi&) = delete;
    CBatchMidi& operator=(const CBatchMidi&) = delete;

private:
    // The score must outlive the guard. Its context is asked for at the end, since the edit may
    // have replaced it.
    CScore& m_Score;
    // Switched back on before the rebuild.
    std::optional<CMidiSyncPause> m_SyncOff;
};

void changed(CEMFDoc& doc)
{
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
}

} // namespace

// Has the signature InsertEmptyRests expects of its callback; the fields not set here keep
// NoteEntry's defaults.
int InsertWholeRestAt(ScoreContext* context, SPoint page)
{
    NoteEntry rest;
    rest.m_bValue = 2;
    rest.m_bNote = false;
    return InsertNoteAt(context, page, rest);
}

int OnStartingMeasure(CEMFDoc& doc, IScoreWideDialogs& dialogs)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    ScoreContext* context = score->GetContext();
    // The score stores the number from zero and the dialog shows it from one: a stored 0 is shown
    // as 1, and an entered 5 is stored as 4.
    const std::optional<int> entered = dialogs.StartingMeasure(context->m_nStartMeasure + 1);
    if (!entered)
        return 0;
    score->GetContext()->m_nStartMeasure = static_cast<std::int16_t>(*entered - 1);
    changed(doc);
    return 1;
}

int OnUnifySignatures(CEMFDoc& doc, IScoreWideDialogs& dialogs)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    UnifyScoreChoice choice;
    if (!dialogs.UnifyScore(choice))
        return 0;
    // Declared before the undo guard so that it is destroyed after it: the edit is closed first,
    // then the MIDI image is rebuilt. Both come after the dialog, so a cancel starts neither.
    const CBatchMidi batch(*score);
    const CUndoableEdit edit(*score, kWholeScoreEdit);
    if (choice.m_bClefs) {
        UnifyClefs(score->GetContext(), choice.m_bClefsFromFirstMeasure ? 1 : 0);
        changed(doc);
    }
    if (choice.m_bKeyAndTime) {
        const int mode = choice.m_bKeyAndTimeFromFirstSystem ? 1 : 0;
        UnifyTimeSignatures(score->GetContext(), mode);
        UnifyKeySignatures(score->GetContext(), mode);
        changed(doc);
    }
    // Rests go in last, when the time signatures have already been unified if that was chosen too.
    if (choice.m_bEmptyRests) {
        InsertEmptyRests(score->GetContext(), 1, InsertWholeRestAt);
        changed(doc);
    }
    return 1;
}

// Returns 1 only when the signatures were unified. The question is asked only while its
// application flag is set; otherwise the stored answer decides silently.
int OnUnifyAfterRecognition(CEMFDoc& doc, IScoreWideDialogs& dialogs, std::uint32_t& appFlags)
{
    CScore* score = doc.GetScore();
    if (score == nullptr || !NeedsUnifying(*score))
        return 0;
    std::uint16_t flags = g_VovDocBlock.Word(kUnifyFlagsWord);
    if ((appFlags & kAppAskUnifyAfterRecognition) != 0) {
        UnifyAfterRecognitionChoice choice;
        choice.m_bYes = (flags & kDocUnifyAfterRecognition) != 0;
        // A cancelled question changes neither flag, and the stored answer still applies: with a
        // stored yes, the score is unified even so.
        if (dialogs.UnifyAfterRecognition(choice)) {
            flags = static_cast<std::uint16_t>(choice.m_bYes ? flags | kDocUnifyAfterRecognition
                                                             : flags & ~kDocUnifyAfterRecognition);
            // Stored before the answer is acted on, so a No is remembered as well.
            g_VovDocBlock.SetWord(kUnifyFlagsWord, flags);
            if (choice.m_bDontShowAgain)
                appFlags &= ~kAppAskUnifyAfterRecognition;
        }
    }
    if ((flags & kDocUnifyAfterRecognition) == 0)
        return 0;
    const CBatchMidi batch(*score);
    const CUndoableEdit edit(*score, kWholeScoreEdit);
    UnifyTimeSignatures(score->GetContext(), 0);
    UnifyKeySignatures(score->GetContext(), 0);
    changed(doc);
    return 1;
}

namespace
{

// The parts a staff table names; staves of a part past them are passed over.
constexpr int kUnifyParts = 36;
// A key signature as kind and count; none: no key signature.
using KeyOf = std::optional<std::pair<int, int>>;

// One stave's keys split at its second barline: the opening key is compared with what earlier
// systems lead to expect, the later one becomes the new expectation.
struct StaffSigns {
    KeyOf m_Opening;  // the key before the staff's second barline
    KeyOf m_Later;    // the last key after it
    bool m_bAnyKey = false;
};

// The key signatures of the stave `kUnifyWalk` selects; with `times`, the
// time signatures and barlines are counted into the score-wide pair, and
// `needs` set when a second time signature, or one after the second
// barline, is met.
StaffSigns ReadStaffSigns(ScoreContext* context, int* times, int* bars, bool* needs)
{
    StaffSigns signs;
    const std::uint8_t* stream = GetObjectStream(context, kUnifyWalk);
    const int last = GetStaveHeader(context, kUnifyWalk)->m_nLastObject;
    int staffBars = 0;
    // `last` is the offset of the last record, so the range includes it. A record of size 0 ends
    // the loop, which could otherwise not advance.
    for (int at = 0; at <= last && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        const int type = GetObjectType(stream + at);
        if (type == OT_BARL) {
            ++staffBars;
            if (bars != nullptr)
                ++*bars;
        } else if (type == OT_TMSG && times != nullptr) {
            // Both counters run on through the whole score, so a single time signature is accepted
            // only if fewer than two barlines came before it.
            if (++*times > 1 || *bars >= 2)
                *needs = true;
        } else if (type == OT_KYSG) {
            const KeySignatureRecord& key = KeySignatureView(stream + at);
            const KeyOf value = std::make_pair<int, int>(key.m_bKind, key.m_bCount);
            signs.m_bAnyKey = true;
            // Before the second barline the first key wins, after it the last one. Barline, key of
            // count 2, barline, key of count 3 gives an opening of 2 and a later key of 3.
            if (staffBars < 2) {
                if (!signs.m_Opening)
                    signs.m_Opening = value;
            } else {
                signs.m_Later = value;
            }
        }
    }
    return signs;
}

// A missing key and one with a count of 0 are the same here, whatever the kind.
bool IsEmptyKey(const KeyOf& key)
{
    return !key || key->second == 0;
}

} // namespace

bool NeedsUnifying(CScore& score)
{
    ScoreContext* context = score.GetContext();
    const CCursorGuard keep(&score, kUnifyWalk, false);
    ResetCursor(context, kUnifyWalk);
    bool needs = false;
    int times = 0;
    int bars = 0;
    for (int part = 0; !needs && SelectScorePart(context, kUnifyWalk, part); ++part) {
        // Expectations start afresh in each score part, since the entries are numbered by that
        // part's own staves.
        std::array<KeyOf, kUnifyParts> expected{};
        std::array<bool, kUnifyParts> seen{};
        for (int page = 0; !needs && SelectPage(context, kUnifyWalk, page); ++page) {
            for (int system = 0; !needs && SelectSystem(context, kUnifyWalk, system); ++system) {
                for (int stave = 0; !needs && SelectStave(context, kUnifyWalk, stave); ++stave) {
                    // Only the top stave of a system feeds the time and barline counters; counting
                    // the others would take the same measure several times.
                    const bool first = stave == 0;
                    const StaffSigns signs = ReadStaffSigns(context, first ? &times : nullptr,
                                                            first ? &bars : nullptr, &needs);
                    const int entry = score.GetStaffEntryPart(kUnifyWalk, stave);
                    if (entry >= 0 && entry < kUnifyParts) {
                        if (!seen[entry]) {
                            seen[entry] = true;
                            expected[entry] = signs.m_Opening;
                        } else if (!signs.m_bAnyKey) {
                            // A stave without a key passes only if none, or an empty one, is
                            // expected: after a key of count 2 it needs unifying.
                            needs = needs || !IsEmptyKey(expected[entry]);
                        } else if (signs.m_Opening != expected[entry]) {
                            needs = true;
                        }
                        // A key change inside a system carries over: a stave opening with 2 and
                        // changing to 3 must open with 3 in the next system.
                        if (signs.m_Later)
                            expected[entry] = signs.m_Later;
                    }
                    // The unselect calls also run once `needs` is set, because the loops test it
                    // only at their heads.
                    UnselectStave(context, kUnifyWalk);
                }
                UnselectSystem(context, kUnifyWalk);
            }
            UnselectPage(context, kUnifyWalk);
        }
        UnselectScorePart(context, kUnifyWalk);
    }
    ResetCursor(context, kUnifyWalk);
    return needs;
}

bool NeedsUnify(CScore& score)
{
    return NeedsUnifying(score);
}
