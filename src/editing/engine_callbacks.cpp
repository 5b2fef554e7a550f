/*
 * Each exported function resolves the version it is given to a context and its score host through
 * TargetOf, then hands the work to the host or to a free layout, store or editing function.
 * Without a host nothing is called and the function answers with its own failure value: -1 for
 * counts and layout, 0xFFFF for tie insertion, 0 for yes-or-no answers. The functions share no
 * state, so no order of calls is needed between them. What remains here is adapting arguments: tie
 * bytes to record types, offsets to stem walks, and four shorts to a box.
 */
#include "editing/engine_callbacks.h"

#include "editops/note_insertion.h"
#include "editops/tie_pairs.h"
#include "layout/slur_layout.h"
#include "layout/symbol_placement.h"
#include "layout/tie_notes.h"
#include "store/score_access.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/stave_scans.h"
#include "store/stem_walks.h"
#include "store/vov_object.h"

#include <cstring>

namespace
{

// A tie byte below this makes an end record.
constexpr int kTieStartByte = 16;
constexpr int kTieRecordSize = 42;
constexpr int kInsertFailed = 0xFFFF;

// The version the callback works on and its score, or null.
struct Target {
    // A non-null host implies a non-null context, because the host is looked up only from a
    // context. The callbacks therefore test m_pHost alone before they use either pointer.
    ScoreContext* m_pContext = nullptr;
    IScoreHost* m_pHost = nullptr;
};

Target TargetOf(ScoreContext* context)
{
    Target target;
    // A null version falls back to the active version of the current score header; a version that
    // is given is used as it is, even when it is not the active one.
    target.m_pContext = context != nullptr ? context : GetActiveScoreContext(GetCurrentScoreHeader());
    if (target.m_pContext != nullptr)
        target.m_pHost = FindScoreHostOfContext(target.m_pContext);
    return target;
}

int TieType(int tieByte)
{
    // 15 still makes an end and 16 is the first start; a negative value also counts as an end.
    return tieByte < kTieStartByte ? OT_TIE_END : OT_TIEB;
}

int InsertedOrFailed(int offset)
{
    // A failure of -1 becomes 0xFFFF, and a valid offset keeps only its low 16 bits, so 0x12345
    // would come back as 0x2345.
    return offset < 0 ? kInsertFailed : offset & 0xFFFF;
}

} // namespace

extern "C" {

int EngineCb_CountStaves(ScoreContext* context, int cursor)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return -1;
    return CountScoreStaves(target.m_pContext, cursor);
}

int EngineCb_InsertTieAt(ScoreContext* context, int x, int y, int tieByte)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return kInsertFailed;
    return InsertedOrFailed(
        InsertTieAfterNoteAt(target.m_pContext, {x, y}, kTieRecordSize, TieType(tieByte)));
}

int EngineCb_InsertTieAfter(ScoreContext* context, int offset, int tieByte)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return kInsertFailed;
    return InsertTieAfter(target.m_pContext, offset, tieByte);
}

int EngineCb_RemoveTiePair(ScoreContext* context, int id)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return 0;
    return RemoveTiePair(target.m_pContext, id);
}

int EngineCb_TieNotes(ScoreContext* context, int first, int second, int direction, short* out)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return 0;
    StemWalk from;
    from.Init(target.m_pHost, 0, first);
    StemWalk to;
    // Without a given partner the second walk holds the score but no note, the same form
    // CNoteDrag::retie passes to have the partner looked for.
    if (second == -1) {
        to.Reset();
        to.m_pScore = target.m_pHost;
    } else {
        to.Init(target.m_pHost, 0, second);
    }
    return TieNotes(*target.m_pHost, from, to, direction, out, false);
}

void EngineCb_SetStem(ScoreContext* context, int stem, int direction)
{
    const Target target = TargetOf(context);
    // There is no result to report a missing score with, so the call then does nothing.
    if (target.m_pHost != nullptr)
        target.m_pHost->SetStem(stem, direction);
}

int EngineCb_LayoutTie(ScoreContext* context, int start, int end, int x1, int y, int x2,
                       int /*unused*/, int below)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return -1;
    return LayoutTie(*target.m_pHost, start, end, x1, y, x2, below != 0);
}

int EngineCb_LayoutSlur(ScoreContext* context, int slur, int end, int /*span*/, int direction,
                        const short* ends)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return -1;
    // The box lives on this stack frame and is lent for the call only. With null ends it stays
    // zero and is not passed on; LayoutSlur gets null instead of an empty box. Non-null ends must
    // hold four shorts.
    SRect box{};
    if (ends != nullptr)
        box = {ends[0], ends[1], ends[2], ends[3]};
    return LayoutSlur(*target.m_pHost, slur, end, direction, ends != nullptr ? &box : nullptr,
                      nullptr);
}

int EngineCb_LayoutNoteColumn(ScoreContext* context, int chord)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return -1;
    return target.m_pHost->LayoutNoteColumn(chord, 1, 0, 0);
}

int IsInsertToneOn(void)
{
    // There is no version parameter here, so the answer is that of the active version of the
    // current score.
    const Target target = TargetOf(nullptr);
    return target.m_pHost != nullptr && target.m_pHost->IsInsertToneOn() ? 1 : 0;
}

int EngineCb_PlaceObject(ScoreContext* context, int offset, int x, int row)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr)
        return -1;
    return PlaceObjectGlyph(*target.m_pHost, offset, x, row);
}

int EngineCb_PlaceKeySignature(ScoreContext* context, int offset, int x, int row)
{
    const Target target = TargetOf(context);
    // The host's result is not looked at, so a negative offset is refused here; otherwise it would
    // be returned as if the placing had been done.
    if (target.m_pHost == nullptr || offset < 0)
        return -1;
    target.m_pHost->PlaceKeySignature(row, offset, x);
    return offset;
}

int EngineCb_PlaceTimeSignature(ScoreContext* context, int offset, int x, int row)
{
    const Target target = TargetOf(context);
    if (target.m_pHost == nullptr || offset < 0)
        return -1;
    // The host takes the row before the offset, the reverse of this function's own parameter
    // order.
    target.m_pHost->PlaceTimeSignature(row, offset, x);
    return offset;
}

} // extern "C"
