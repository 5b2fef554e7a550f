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
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace
{

constexpr int kWholeScoreEdit = 32;
constexpr int kUnifyWalk = 3;
constexpr int kUnifyFlagsWord = 42;

// Automatic MIDI refresh is off for as long as it lives; then the image is
// rebuilt once for the score.
class CBatchMidi
{
public:
    explicit CBatchMidi(CScore& score) : m_Score(score) { m_SyncOff.emplace(); }
    ~CBatchMidi()
    {
        m_SyncOff.reset();
        RebuildScoreMidi(m_Score.GetContext(), 1);
    }
    CBatchMidi(const CBatchMidi&) = delete;
    CBatchMidi& operator=(const CBatchMidi&) = delete;

private:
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
    if (choice.m_bEmptyRests) {
        InsertEmptyRests(score->GetContext(), 1, InsertWholeRestAt);
        changed(doc);
    }
    return 1;
}

int OnUnifyAfterRecognition(CEMFDoc& doc, IScoreWideDialogs& dialogs, std::uint32_t& appFlags)
{
    CScore* score = doc.GetScore();
    if (score == nullptr || !NeedsUnify(*score))
        return 0;
    std::uint16_t flags = g_VovDocBlock.Word(kUnifyFlagsWord);
    if ((appFlags & kAppAskUnifyAfterRecognition) != 0) {
        UnifyAfterRecognitionChoice choice;
        choice.m_bYes = (flags & kDocUnifyAfterRecognition) != 0;
        if (dialogs.UnifyAfterRecognition(choice)) {
            flags = static_cast<std::uint16_t>(choice.m_bYes ? flags | kDocUnifyAfterRecognition
                                                             : flags & ~kDocUnifyAfterRecognition);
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

bool NeedsUnify(CScore& score)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, kUnifyWalk);
    std::set<std::pair<int, int>> keys;
    bool needs = false;
    for (int part = 0; !needs && SelectScorePart(context, kUnifyWalk, part); ++part) {
        for (int page = 0; !needs && SelectPage(context, kUnifyWalk, page); ++page) {
            for (int system = 0; !needs && SelectSystem(context, kUnifyWalk, system); ++system) {
                for (int stave = 0; !needs && SelectStave(context, kUnifyWalk, stave); ++stave) {
                    const std::uint8_t* stream = GetObjectStream(context, kUnifyWalk);
                    const int last = GetStaveHeader(context, kUnifyWalk)->m_nLastObject;
                    int times = 0;
                    for (int at = 0; at <= last && RecordSizeOf(stream + at) != 0;
                         at += RecordSizeOf(stream + at)) {
                        const int type = GetObjectType(stream + at);
                        if (type == OT_TMSG)
                            ++times;
                        if (type != OT_KYSG)
                            continue;
                        KeySignatureRecord key;
                        std::memcpy(&key, stream + at, sizeof key);
                        keys.emplace(key.m_bKind, key.m_bCount);
                    }
                    needs = times > 1 || keys.size() > 1;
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
