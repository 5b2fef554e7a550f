#include "recognition/symbols/tie_slur_attachment.h"

#include "editops/selection_marks.h"
#include "editops/span_markings.h"
#include "layout/slur_layout.h"
#include "layout/tie_notes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stem_walks.h"
#include "store/score_host.h"

#include <algorithm>

namespace
{

constexpr int kSlurType = 23;             // object type of a slur's start record
constexpr int kFlagBeamed = 0x02;         // stem byte 18: a stem on the side of a bend-1 curve
constexpr int kFlagFlaggedOrBeamed = 0x03; // stem byte 18: a stem on the side of a bend-2 curve

// A bend of 1 curves one way, 2 the other; the layouts take -1 and +1.
int DirectionOf(int bend)
{
    return bend == kBendOne ? -1 : 1;
}

SRect Rect(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
            static_cast<std::int16_t>(bottom)};
}

// Clears every mark of the stave on the way out of the slur steps.
class CStaveMarksClear
{
public:
    explicit CStaveMarksClear(ScoreContext* context) : m_pContext(context) {}
    ~CStaveMarksClear()
    {
        if (std::uint8_t* block = m_pContext->m_aCursors[kPositionCursor].m_pStave)
            MarkStaveObjects(block, false);
    }
    CStaveMarksClear(const CStaveMarksClear&) = delete;
    CStaveMarksClear& operator=(const CStaveMarksClear&) = delete;

private:
    ScoreContext* m_pContext;
};

int TieTheNotes(IScoreHost& score, int firstNote, int secondNote, int bend)
{
    StemWalk first;
    if (first.Init(&score, kPositionCursor, firstNote) == 0 || first.m_nNote != firstNote)
        return 0;
    StemWalk second;
    second.Init(&score, kPositionCursor, 0);
    second.Reset();
    if (secondNote >= 0 && (second.Init(&score, kPositionCursor, secondNote) == 0 || second.m_nNote != secondNote))
        return 0;
    return TieNotes(score, first, second, DirectionOf(bend), nullptr, false);
}

// Step 4: marks the chords under the probe for the slur to follow; false
// when a chord with a stem on the curve's side is as wide as the curve (the
// curve is part of that chord). The iteration steps over records of no
// known kind, so none ends the walk.
bool MarkChordsUnder(ScoreContext* context, SRect probe, int curveWidth, int bend, int widen)
{
    for (std::uint8_t* record = FirstObject(context, kPositionCursor); record != nullptr;
         record = NextObject(context, kPositionCursor)) {
        if (!HasTag(record, "vrte"))
            continue;
        ChordRecord& chord = ChordView(record);
        const SRect& box = chord.m_Header.m_rcBox;
        if (box.right < probe.left || box.left > probe.right)
            continue;
        const std::uint8_t* stem = record + sizeof(ChordRecord);
        const int sideFlags = bend == kBendOne ? kFlagBeamed : kFlagFlaggedOrBeamed;
        const bool stemOnSide = HasTag(stem, "stem") && (StemView(stem).m_bShape & sideFlags) != 0;
        if (stemOnSide && curveWidth <= box.right - box.left)
            return false;
        chord.m_Header.m_bFlags |= kObjSelected;
        probe.left = static_cast<std::int16_t>(probe.left - widen);
    }
    return true;
}

} // namespace

int AttachTieOrSlur(const SRect& curve, const SRect& ends, int bend, IScoreHost& score, ScoreContext* context,
                    const CRecognitionPage& page, const CurveLists& lists, int staff, bool slurAllowed,
                    int& symbolId)
{
    symbolId = kSlurSymbolId;
    const SRect* stave = GetStaveRect(context, kPositionCursor);
    if (stave == nullptr)
        return 0;

    int firstNote = -1;
    int secondNote = -1;
    const int match = MatchTieNotes(curve, ends, context, page, firstNote, secondNote, staff);
    if (match == kCurveIsTie) {
        symbolId = kTieSymbolId;
        if (TieTheNotes(score, firstNote, secondNote, bend) != 0)
            return 1;
        // The caller reads the tie id as a tie written: a refused tie that
        // goes on as a slur is reported as one.
        symbolId = kSlurSymbolId;
    } else if (match != kCurveIsSlur) {
        return 0;
    }
    if (!slurAllowed)
        return 0;

    const int originX = stave->left;
    const int originY = stave->top;
    const int hs = stave->bottom - stave->top;
    const int quarter = hs >> 2;
    const SRect probe = Rect(std::max(0, curve.left - 2 * quarter) - originX, curve.top - originY,
                             std::min(page.Width(), curve.right + quarter) - originX, curve.bottom - originY);

    const CStaveMarksClear clear(context);
    if (!MarkChordsUnder(context, probe, curve.right - curve.left, bend, hs >> 1))
        return 0;

    const SRect widened = Rect(curve.left - 2 * quarter, curve.top, curve.right + quarter, curve.bottom);
    const bool duplicate = IsDuplicateCurve(widened, lists, staff, hs);
    GoToObject(context, kPositionCursor, GetObjectOffset(context, kPositionCursor));
    int pair = -1;
    // The width that an eighth of the stave must exceed is the curve's own:
    // the widened rectangle is always wider.
    if (widened.left > originX && !duplicate && curve.right - curve.left > (hs + 4) >> 3)
        pair = AddMarking(context, widened, kSlurType, 0, true, false, false);
    if (pair < 0)
        return 0;

    const int start = pair & 0xFFFF;
    const int end = (pair >> 16) & 0xFFFF;
    std::uint8_t* stream = GetObjectStream(context, kPositionCursor);
    const SRect box = Rect(curve.left - originX, curve.top - originY, curve.right - originX, curve.bottom - originY);
    for (const int offset : {start, end}) {
        CurveRecord& record = CurveView(stream + offset);
        record.m_Header.m_rcBox = box;
        record.m_Header.m_nAnchorDx = 0;
        record.m_nVoice = -1;
    }
    if (curve.right - curve.left >= hs / 4) {
        const SRect endPoints = Rect(curve.left - originX, ends.top - originY, curve.right - originX,
                                     ends.bottom - originY);
        if (LayoutSlur(score, start, end, DirectionOf(bend), &endPoints, nullptr) >= 0)
            return 1;
    }
    const int midX = (curve.left + curve.right) / 2;
    const int midY = (curve.top + curve.bottom) / 2;
    RemoveMarking(context, Rect(midX, midY, midX, midY), kSlurType, 0);
    return 0;
}
