/*
 * Inserts, replaces and deletes time signatures through the staves of cursor 0's system. An
 * insertion first finds a place in each stave and gives up before altering anything if one
 * refuses; then it makes the records, fills them in, lets the score's host place them and moves
 * them to a common left edge. A replacement deletes the old records, keeping copies, and runs the
 * insertion, putting the copies back if it fails. Each operation selects the staves in turn and
 * ends with the caller's stave selected again.
 */
#include "editops/time_signatures.h"

#include "editops/governed_refresh.h"
#include "editops/signature_alignment.h"
#include "editops/stave_signatures.h"
#include "editops/stave_walks.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <algorithm>
#include <array>
#include <bit>

namespace
{

constexpr int kTimeSize = static_cast<int>(sizeof(TimeSignatureRecord));
// Below this type a record is a notation object.
constexpr int kFirstMarkType = 16;
// A time signature whose record lies in the first bytes of the first stave
// of the score, near its start, gives the score its beat unit.
constexpr int kLastLeadingOffset = 92;
constexpr int kLeadingReach = 4;

// The pointer leads into the object stream, so the callers keep offsets and ask for it again after
// each step.
TimeSignatureRecord* timeAt(ScoreContext* context, int offset)
{
    return reinterpret_cast<TimeSignatureRecord*>(GetObjectStream(context, 0) + offset);
}

// Object types after which an earlier barline, clef or key signature no longer gives a time
// signature its place.
bool endsZone(int type)
{
    return type == OT_GRCN || type == OT_VRTE || type == OT_TRIL;
}

// Where a time signature may go at stave x in cursor 0's stave: the offset
// of the object it goes in front of, -1 when refused.
int timePlace(ScoreContext* context, int x)
{
    const int h = SelectedStaveHeight(context);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    int barline = -1;
    int clef = -1;
    bool key = false;
    bool conflict = false;
    int before = -1;
    int stop = -1;
    // Remembers the latest barline and clef and whether a key signature was met since the zone
    // last ended, until an object beyond x stops the walk.
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        const int type = GetObjectType(object);
        if (IsMarkingType(type))
            continue;
        const int offset = GetObjectOffset(context, 0);
        const int objectX = GetObjectX(object);
        // Beyond means right of x and also more than one and a half stave heights from the left.
        // With h = 100 and x = 120 an object at 140 is not beyond (280 against 300), one at 160
        // is. A key signature does not stop the walk, and neither does a plain clef.
        const bool beyond = objectX > x && 2 * objectX > 3 * h && type != OT_KYSG;
        if (beyond && !IsPlainClef(object)) {
            stop = offset;
            break;
        }
        if (type == OT_BARL) {
            conflict = conflict || barline >= 0;
            barline = offset;
        } else if (type == OT_CLEF) {
            conflict = conflict || clef >= 0;
            clef = offset;
        } else if (type == OT_KYSG) {
            // A notation object more than four stave heights from the left edge ends the zone as
            // well; nearer ones, at the head of the stave, do not.
            key = true;
        } else if (endsZone(type) || (type < kFirstMarkType && type != OT_TMSG && type != OT_SBEG &&
                                      BoxOf(object).left > kLeadingReach * h)) {
            barline = clef = -1;
            key = conflict = false;
        }
        before = offset;
    }
    // Refused when no object lies beyond x to go in front of, when nothing precedes it, or when
    // the zone holds no barline, clef or key signature.
    if (stop < 0 || before < 0 || (barline < 0 && clef < 0 && !key))
        return -1;
    // Two barlines or two clefs in one zone are accepted only if a barline is there and the last
    // clef, if any, lies left of the last barline: a clef at 480 before a barline at 500 passes,
    // one at 520 does not.
    if (conflict &&
        (barline < 0 || (clef >= 0 && BoxOf(stream + clef).left >= BoxOf(stream + barline).left)))
        return -1;
    // Keeps two time signatures from standing next to each other.
    if (GetObjectType(stream + before) == OT_TMSG || GetObjectType(stream + stop) == OT_TMSG)
        return -1;
    return stop;
}

// The right edge of the last notation object before the record at `offset`
// of cursor 0's stave.
int rightOfObjectBefore(ScoreContext* context, int offset)
{
    GoToObject(context, 0, offset);
    const std::uint8_t* object = PrevNotationObject(context, 0);
    return object != nullptr ? BoxOf(object).right : 0;
}

void moveBox(SRect& box, int left)
{
    const int width = box.right - box.left;
    SetSRect(box, left, box.top, left + width, box.bottom);
}

// Deletes the time signature at stave x (vertical middle) of cursor 0's
// stave; its offset, -1 when none is there.
int deleteTimeAt(ScoreContext* context, int x)
{
    const int h = SelectedStaveHeight(context);
    const SPoint point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(h / 2)};
    std::uint8_t* object = FindObjectOfTypeAtPoint(context, 0, point, OT_TMSG);
    if (object == nullptr || GetObjectType(object) != OT_TMSG)
        return -1;
    // The search has left the cursor on the record, so its offset is read before the deletion
    // takes the record away.
    const int offset = GetObjectOffset(context, 0);
    // Lives until the function returns and so spans the deletion.
    const CMidiSyncPause pause;
    return DeleteObjectSpace(context, 0, kTimeSize) != nullptr ? offset : -1;
}

} // namespace

int BeatUnitOf(int denominator)
{
    if (denominator <= 0)
        return 1;
    // The exponent of the largest power of two not above the denominator, plus 2: 1 gives 2, 4
    // gives 4, 8 gives 5, and 6 gives 4 like 4.
    return std::bit_width(static_cast<unsigned>(denominator)) - 1 + 2;
}

int InsertTimeSignatureInSystem(ScoreContext* context, SPoint page, const SystemInts& widths,
                                int numerator, int denominator, int flagBits)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const int caller = GetStaveIndex(context, 0);
    // Position and height are taken from the caller's stave before others are selected, and the
    // same x and h0 then serve the whole system.
    const int x = StaveRelative(context, page).x;
    const int h0 = SelectedStaveHeight(context);
    const int count = std::min(GetStaveCount(context, 0), kSystemSlots);
    SystemInts places;
    places.fill(-1);
    for (int i = 0; i < count; ++i) {
        SelectStave(context, 0, i);
        // The places of all staves handled are known before the first record is made, so a refusal
        // here leaves the streams as they were.
        places[static_cast<std::size_t>(i)] = timePlace(context, x);
        if (places[static_cast<std::size_t>(i)] < 0) {
            SelectStave(context, 0, caller);
            return -1;
        }
    }
    SystemInts made;
    if (!InsertInEveryStave(context, places, kTimeSize, OT_TMSG, made)) {
        SelectStave(context, 0, caller);
        return -1;
    }
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        SelectStave(context, 0, i);
        TimeSignatureRecord* time = timeAt(context, made[n]);
        time->m_nX = static_cast<std::int16_t>(x);
        time->m_bNumerator = static_cast<std::uint8_t>(numerator);
        time->m_bDenominator = static_cast<std::uint8_t>(denominator);
        time->m_Header.m_bFlags |= static_cast<std::uint8_t>(flagBits);
        time->m_Header.m_nAnchorDx = static_cast<std::int16_t>(h0 / 4);
        // The box has no width yet; k meanwhile collects the rightmost x plus width over the
        // staves, which the next loop needs complete.
        SetSRect(time->m_Header.m_rcBox, x, 0, x, h0);
        k = std::max(k, x + widths[n]);
    }
    // With h0 = 80, x = 200 and a largest width of 24, k is 224 - 10 = 214, so the boxes below run
    // from 194 to 234.
    k -= h0 / 8;
    IScoreHost* host = FindScoreHostOfContext(context);
    int column = 0;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        SelectStave(context, 0, i);
        SetSRect(timeAt(context, made[n])->m_Header.m_rcBox, k - h0 / 4, 0, k + h0 / 4, h0);
        if (host != nullptr)
            host->PlaceTimeSignature(0, made[n], k - h0 / 4);
        GoToObject(context, 0, made[n]);
        RefreshStaveSignatures(context, 0);
        RefreshGoverned(context, made[n], OT_TMSG, false);
        // The rightmost edge of the objects in front of the new records, over all staves. Edges of
        // 150 and 170 with h0 = 80 put each signature's left edge at 180.
        column = std::max(column, rightOfObjectBefore(context, made[n]));
    }
    // A loop of its own, because the column is final only after the last stave has been measured.
    for (int i = 0; i < count; ++i) {
        SelectStave(context, 0, i);
        moveBox(timeAt(context, made[static_cast<std::size_t>(i)])->m_Header.m_rcBox,
                column + h0 / 8);
    }
    SelectStave(context, 0, caller);
    if (!SkipsAlignment(context, true))
        AlignSystemSignatures(context);
    const int offset = made[static_cast<std::size_t>(caller)];
    // The beat unit changes only for a signature at the very beginning of the score, judged by the
    // caller's stave; one inserted later leaves it alone.
    if (GetScorePartIndex(context, 0) == 0 && GetPageIndex(context, 0) == 0 &&
        GetSystemIndex(context, 0) == 0 && offset >= 1 && offset <= kLastLeadingOffset &&
        timeAt(context, offset)->m_Header.m_rcBox.left <= kLeadingReach * h0)
        context->m_nBeatUnit = static_cast<std::int16_t>(BeatUnitOf(denominator));
    GoToObject(context, 0, offset);
    return offset;
}

int InsertTimeSignatureAt(ScoreContext* context, SPoint page, int numerator, int denominator,
                          int flagBits)
{
    // With widths of 0 the box is first centred an eighth of the stave height left of x: for x =
    // 200 and h0 = 80, on 190.
    return InsertTimeSignatureInSystem(context, page, SystemInts{}, numerator, denominator,
                                       flagBits);
}

int ChangeTimeSignatureInSystem(ScoreContext* context, SPoint page, int numerator, int denominator,
                                int flagBits)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const SPoint point = StaveRelative(context, page);
    std::uint8_t* object = FindObjectOfTypeAtPoint(context, 0, point, OT_TMSG);
    // Checked at the given point before anything is deleted, so a miss changes nothing.
    if (object == nullptr || GetObjectType(object) != OT_TMSG)
        return -1;
    const int caller = GetStaveIndex(context, 0);
    const int count = std::min(GetStaveCount(context, 0), kSystemSlots);
    // The records taken out, so that a replacement that cannot be made puts
    // them back as they were.
    std::array<std::array<std::uint8_t, kTimeSize>, kSystemSlots> removed{};
    SystemInts offsets;
    offsets.fill(-1);
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        SelectStave(context, 0, i);
        const std::uint8_t* stream = GetObjectStream(context, 0);
        const int h = SelectedStaveHeight(context);
        // The same point deleteTimeAt searches at, so the record copied is the one it then
        // deletes. The copy must come first.
        const SPoint middle{point.x, static_cast<std::int16_t>(h / 2)};
        std::uint8_t* found = FindObjectOfTypeAtPoint(context, 0, middle, OT_TMSG);
        if (found != nullptr && GetObjectType(found) == OT_TMSG)
            std::copy_n(stream + GetObjectOffset(context, 0), kTimeSize, removed[n].begin());
        offsets[n] = deleteTimeAt(context, point.x);
    }
    SelectStave(context, 0, caller);
    // The old signatures have to be gone by now, since timePlace refuses a place beside an
    // existing one.
    const int result = InsertTimeSignatureAt(context, page, numerator, denominator, flagBits);
    if (result >= 0)
        return result;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        SelectStave(context, 0, i);
        // Staves where nothing was deleted hold -1 and are passed over. In the others the space is
        // opened at the old offset and the saved bytes are copied back whole.
        if (offsets[n] < 0 || GoToObject(context, 0, offsets[n]) != offsets[n] ||
            InsertObjectSpace(context, 0, kTimeSize) == nullptr)
            continue;
        std::copy_n(removed[n].begin(), kTimeSize, GetObjectStream(context, 0) + offsets[n]);
    }
    SelectStave(context, 0, caller);
    return -1;
}

int DeleteTimeSignatureInSystem(ScoreContext* context, SPoint page)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const int caller = GetStaveIndex(context, 0);
    // Measured in the caller's stave once and used in each stave, where deleteTimeAt looks at
    // mid-height.
    const int x = StaveRelative(context, page).x;
    int result = -1;
    for (int i = 0; i < GetStaveCount(context, 0); ++i) {
        SelectStave(context, 0, i);
        result = deleteTimeAt(context, x);
        // The refresh starts from the offset where the deleted record stood, and a stave without a
        // signature there needs none.
        if (result >= 0)
            RefreshGoverned(context, result, OT_TMSG, true);
    }
    SelectStave(context, 0, caller);
    return result;
}
