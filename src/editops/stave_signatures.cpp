/*
 * Runs three passes over the stave in the work cursor, each starting again at its first object.
 * The first flags clefs, the second records in each key signature what went before it and drops
 * those that change nothing, and the third hands the signatures that remain to the host with a
 * running x. Dropping comes before placing, so a removed signature takes up no room. The passes
 * share only the stream itself and the stave height.
 */
#include "editops/stave_signatures.h"

#include "editops/signature_zone.h"
#include "store/backward_steps.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <algorithm>

namespace
{

// A first clef further than this many stave heights from the start is a
// clef change.
constexpr int kFirstClefReach = 4;

void MarkClefChanges(ScoreContext* context, int h)
{
    bool first = true;
    for (std::uint8_t* object = FirstObject(context, kWorkCursor); object != nullptr;
         object = NextChord(context, kWorkCursor)) {
        if (GetObjectType(object) != OT_CLEF)
            continue;
        // With h = 40 a first clef at x up to 160 stays unmarked. Later clefs are marked wherever
        // they stand, even when the first was too far right itself.
        const bool keep = first && GetObjectX(object) <= kFirstClefReach * h;
        first = false;
        if (!keep)
            ClefView(object).m_bClef |= kClefChange;
    }
}

void ComputeCancellations(ScoreContext* context)
{
    int prevKind = 0;
    int prevCount = 0;
    int clef = 1;
    for (std::uint8_t* object = FirstObject(context, kWorkCursor); object != nullptr;
         object = NextChord(context, kWorkCursor)) {
        const int type = GetObjectType(object);
        // Masks off the clef change bit, which the pass before may have set, so that key
        // signatures store the bare code.
        if (type == OT_CLEF)
            clef = ClefView(object).m_bClef & 0x7F;
        if (type != OT_KYSG)
            continue;
        const int kind = KeySignatureView(object).m_bKind;
        const int count = KeySignatureView(object).m_bCount;
        // From 4 to 1 of the same kind leaves 3 naturals, from 1 to 4 none; a change of kind
        // cancels all of the previous count.
        const int naturals = kind == prevKind ? std::max(prevCount - count, 0) : prevCount;
        KeySignatureView(object).m_bPreviousKind = static_cast<std::uint8_t>(prevKind);
        KeySignatureView(object).m_bNaturals = static_cast<std::uint8_t>(naturals);
        KeySignatureView(object).m_bClef = static_cast<std::uint8_t>(clef);
        if ((naturals == 0 && count == 0) || (kind == prevKind && count == prevCount)) {
            DeleteObjectSpace(context, kWorkCursor, GetObjectSize(object));
            // The next record has moved into the gap. Without the step back the loop's NextChord
            // would pass over it.
            PrevChord(context, kWorkCursor);
            continue;
        }
        prevKind = kind;
        prevCount = count;
    }
}

void PlaceSignatures(ScoreContext* context, int h)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    // For h = 40, s is 10 and m is 7: a signature goes 7 after a clef or key signature and 5 after
    // a time signature or barline.
    const int s = (h + 2) / 4;
    const int m = s - (s + 2) / 4;
    int x = 0;
    for (std::uint8_t* object = FirstObject(context, kWorkCursor); object != nullptr;
         object = NextChord(context, kWorkCursor)) {
        const int type = GetObjectType(object);
        const int offset = GetObjectOffset(context, kWorkCursor);
        if (type == OT_KYSG && host != nullptr)
            host->PlaceKeySignature(kWorkCursor, offset, x);
        if (type == OT_TMSG && host != nullptr)
            host->PlaceTimeSignature(kWorkCursor, offset, x);
        // The host may have moved the stave's block.
        object = GetObjectStream(context, kWorkCursor) + offset;
        // Read after the host's call, so that the next signature follows where this one now ends.
        const int right = reinterpret_cast<const VovObject*>(object)->m_rcBox.right;
        if (type == OT_CLEF || type == OT_KYSG)
            x = right + m;
        else if (type == OT_TMSG || type == OT_BARL)
            x = right + (s + 1) / 2;
    }
}

} // namespace

std::uint8_t ScorePartOptions(ScoreContext* context, int cursor)
{
    const ScoreCursor* state = GetScoreCursor(context, cursor);
    if (state == nullptr || state->m_pScorePart == nullptr)
        return 0;
    return state->m_pScorePart->m_bFlags;
}

int RefreshStaveSignatures(ScoreContext* context, int n)
{
    // The passes walk a copy of the path, so cursor n keeps its own current object.
    if (n != kWorkCursor && CopyCursorPath(context, n, kWorkCursor) < 0)
        return -1;
    if (GetCursorLevel(context, kWorkCursor) < SL_STAVE) {
        ResetCursor(context, kWorkCursor);
        return -1;
    }
    const int h = StaveBeginHeight(context, kWorkCursor);
    MarkClefChanges(context, h);
    if ((ScorePartOptions(context, kWorkCursor) & kOptionNoCancellations) == 0)
        ComputeCancellations(context);
    PlaceSignatures(context, h);
    if (n != kWorkCursor)
        ResetCursor(context, kWorkCursor);
    return GetObjectType(GetCurrentObject(context, n)) == OT_KYSG ? 1 : -1;
}
