/*
 * Shifts and stretches the x positions of a stave's records in place, so that music gains or gives
 * up room without being laid out anew. The Stretch functions and SpaceAfterRecord choose a source
 * and a target range; RemapStaveX builds a StaveXMap from them and walks cursor 0's stream once,
 * sending records to the RemapWalk method that suits their kind. Stream order matters, since the
 * walk remembers the latest stem and note for ties, group starts for their parts, and a
 * displacement for signatures. RemapStaveX can leave the iteration slot on another chord, so its
 * callers go back to their object afterwards.
 */
#include "editops/stave_remap.h"

#include "editops/tie_relayout.h"
#include "store/native_bytes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// Scales at or below this are treated as no map at all.
constexpr double kNoScale = 0.001;

// How the walk treats each kind of record.
enum class RespacingKind {
    Follower,  // "not~", "bea~", "tup~": their owners place them
    GroupPart, // "^" parts: a distance from their group's start
    Fixed,     // "sbeg", "stdr", "bowg", "brth" and unknown records
    Barline,
    Clef,
    StaveEnd,
    Extent,     // spans with a box from left to right
    GroupStart, // spans that own "^" parts
    Curve,      // ties and slurs
    Signature,  // key and time signatures
    Point,      // records that stand at their anchor x
};

// A type not listed falls to Fixed and stays put while its neighbours move, so a new record kind
// with an x of its own needs a case here.
RespacingKind RespacingKindOf(int type)
{
    switch (type) {
    case OT_NOTE:
    case OT_BEAM_PART:
    case OT_TUPL_PART:
        return RespacingKind::Follower;
    case OT_ALL8_PART:
    case OT_PEDD_PART:
    case OT_SFZD_PART:
    case OT_RITT_PART:
    case OT_ACCT_PART:
    case OT_CRES_PART:
        return RespacingKind::GroupPart;
    case OT_BARL:
        return RespacingKind::Barline;
    case OT_CLEF:
        return RespacingKind::Clef;
    case OT_SEND:
        return RespacingKind::StaveEnd;
    case OT_BEAM:
    case OT_TUPL:
    case OT_TRIL:
    case OT_TRIL_END:
    case OT_DYNA:
    case OT_DYNA_END:
    case OT_REPT:
    case OT_REPT_END:
        return RespacingKind::Extent;
    case OT_ALL8:
    case OT_PEDD:
    case OT_SFZD:
    case OT_RITT:
    case OT_ACCT:
    case OT_CRES:
        return RespacingKind::GroupStart;
    case OT_TIEB:
    case OT_TIE_END:
    case OT_SLUR:
    case OT_SLUR_END:
        return RespacingKind::Curve;
    case OT_KYSG:
    case OT_TMSG:
        return RespacingKind::Signature;
    case OT_ARPG:
    case OT_GRCN:
    case OT_STEM:
    case OT_VRTE:
    case OT_DYNS:
    case OT_TEMP:
    case OT_REPE:
    case OT_TEXT:
    case OT_GUCH:
    case OT_PEDL:
    case OT_FING:
    case OT_TEMK:
        return RespacingKind::Point;
    default:
        return RespacingKind::Fixed;
    }
}

// A group's left edge before and after mapping. Its parts store distances from that edge, so both
// values are needed to convert them.
struct GroupStart {
    int id = 0;
    int oldLeft = 0;
    int newLeft = 0;
};

VovObject* ObjectAt(std::uint8_t* stream, int offset)
{
    return reinterpret_cast<VovObject*>(stream + offset);
}

void MoveBoxRight(VovObject* object, int by)
{
    object->m_rcBox.left = Word16(object->m_rcBox.left + by);
    object->m_rcBox.right = Word16(object->m_rcBox.right + by);
}

// The walk's state: the carry of a barline's or signature's displacement to
// the key and time signatures after it.
struct RemapWalk {
    RemapWalk(ScoreContext* c, std::uint8_t* s, const StaveXMap& m, const SpecialOffsets& o, int w)
        : context(c), stream(s), map(m), specials(o), width(w), specialMin(w)
    {
    }

    ScoreContext* context;
    std::uint8_t* stream;
    // The map and the specials are held by reference and must outlive the walk.
    const StaveXMap& map;
    const SpecialOffsets& specials;
    int width;
    // While set, the next signature takes `carried` in place of a displacement of its own.
    bool carry = false;
    int carried = 0;
    // Starts at the stave width, which stands for "no special record met".
    int specialMin;
    int stem = -1;
    int note = -1;
    // Built from `context`, which has to be declared before it because members are initialised in
    // declaration order.
    CTieRelayout ties{context};
    BoundedStartList<GroupStart> groups;

    bool HasSpecials() const
    {
        // Negative entries are empty places in the list.
        return std::any_of(specials.begin(), specials.end(), [](int o) { return o >= 0; });
    }
    bool IsSpecial(int offset) const
    {
        return std::find(specials.begin(), specials.end(), offset) != specials.end();
    }
    int FirstSpecial() const
    {
        // INT_MAX when the list is empty; Point asks HasSpecials first.
        int first = INT_MAX;
        for (int o : specials)
            if (o >= 0)
                first = std::min(first, o);
        return first;
    }

    void Point(int offset, VovObject* object, bool signature);
    void Extent(VovObject* object, bool groupStart);
    void Curve(int offset, VovObject* object, int type);
    void GroupPart(std::uint8_t* record);
};

// Moves a record as a whole by the displacement worked out for its anchor, so its box keeps its
// width. Records reaching x1 stay, except a signature that follows a carried displacement.
void RemapWalk::Point(int offset, VovObject* object, bool signature)
{
    const SRect& box = object->m_rcBox;
    const bool carried_ = signature && carry;
    if (!(box.right < map.x1 || carried_))
        return;
    const int a = box.left + object->m_nAnchorDx;
    // Right of the divide, the distance from x1 is scaled if x1 stays in place, otherwise the
    // distance from x0. With x0 100, y0 200 and x1 and y1 both 500, P is 0.75 and an anchor at 300
    // moves by trunc(200 * 0.25) = 50.
    int j = 0;
    // With special records the stream order decides the side instead of x, since those records may
    // overlap their neighbours.
    const bool leftSide = HasSpecials() ? offset < FirstSpecial() : a < map.d;
    if (leftSide)
        j = map.U < kNoScale ? 0 : TruncToInt(a * map.U) - a;
    else if (map.x1 == map.y1)
        j = TruncToInt((map.x1 - a) * (1.0 - map.P));
    else
        j = TruncToInt((a - map.x0) * (map.P - 1.0)) + (map.y0 - map.x0);
    // Keeps the anchor between 0 and y1. A carried displacement replaces the result afterwards and
    // is not held to this range.
    j = std::clamp(a + j, 0, std::max(map.y1, 0)) - a;
    if (carried_)
        j = carried;
    const int type = GetObjectType(object);
    // A barline or the first signature of a run sets the displacement for the signatures after it,
    // so that they keep their distances; another kind of record ends the run.
    if (type == OT_BARL || (signature && !carry)) {
        carry = true;
        carried = j;
    } else if (!signature) {
        carry = false;
    }
    // The right edge may not be pushed past the stave width; a box already beyond it can still
    // move left.
    MoveBoxRight(object, std::min(j, std::max(width - box.right, 0)));
}

// Maps the two edges separately, so the span stretches with the music beneath it. One that reaches
// x1 is left whole, and a left edge before x0 stays while the right edge moves.
void RemapWalk::Extent(VovObject* object, bool groupStart)
{
    SRect& box = object->m_rcBox;
    carry = false;
    const int oldLeft = box.left;
    if (box.right < map.x1) {
        if (box.left >= map.x0)
            box.left = Word16(map.Map(box.left));
        box.right = Word16(map.Map(box.right));
    }
    // Added even when the box did not move, because GroupPart needs the start to place parts that
    // lie inside the range.
    if (groupStart)
        groups.Add({GetObjectGroupId(object), oldLeft, box.left});
}

// A tie start is registered with the chord the walk stands on and is mapped as well. A tie end is
// mapped here only if CTieRelayout did not deal with it.
void RemapWalk::Curve(int offset, VovObject* object, int type)
{
    carry = false;
    auto* record = reinterpret_cast<std::uint8_t*>(object);
    if (type == OT_TIEB)
        ties.Start(offset, record, stem, note);
    if (type == OT_TIE_END && ties.End(offset, record, stem, note))
        return;
    RemapSpanX(record, map);
}

// Turns the part's distance into an x, maps that, and stores the distance from the group's new
// left edge. If the map takes 100 to 125 and 140 to 175, a part 40 from its start ends up 50 from
// it.
void RemapWalk::GroupPart(std::uint8_t* record)
{
    LineGroupPartRecord& part = LineGroupPartView(record);
    const GroupStart* start = groups.Find(static_cast<std::int16_t>(part.m_wId));
    if (start == nullptr)
        return;
    const int x = start->oldLeft + part.m_nDx;
    if (x >= map.x1)
        return;
    const int moved = x < map.x0 ? x : map.Map(x);
    part.m_nDx = Word16(moved - start->newLeft);
}

} // namespace

// Limits the value first, as converting a double outside the range of int is undefined. The
// negated comparisons also catch NaN, which gives INT_MIN.
int TruncToInt(double value)
{
    if (!(value > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (!(value < static_cast<double>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

// Derives the scales left (U) and right (P) of the divide `d`. False means there is no usable map,
// and the caller must not go on with it.
bool StaveXMap::Build(int nx0, int nx1, int ny0, int ny1, int nd, int e, int f, int g)
{
    x0 = nx0;
    x1 = nx1;
    y0 = ny0;
    y1 = ny1;
    d = nd;
    const int s = x1 - x0;
    const int t = y1 - y0;
    // An `e` of -1 asks for one straight scale from x0..x1 to y0..y1; `f` and `g` play no part. A
    // range of 800 mapped onto 1000 gives P 1.25.
    if (e == -1) {
        U = 0.0;
        P = s == 0 ? 0.0 : static_cast<double>(t) / s;
        X = 0;
        return x1 != 0;
    }
    // Both values are divisors below.
    if (s == 0 || e == 0)
        return false;
    const int l = f + 2 * g;
    // The room l is taken partly from the left side (X) and partly from the right (l - X). With f
    // 20, g 10, e 100 and s 400, l is 40 and X is 120 * 40 / 400 = 12, so U is 0.88 and P is 272 /
    // 300.
    if (e < s) {
        X = TruncToInt(static_cast<double>(((l + 1) >> 1) + e) * l / s);
        U = static_cast<double>(e - X) / e;
        P = static_cast<double>(s - (l - X) - e) / (s - e);
    } else {
        X = std::max(f, 0);
        U = static_cast<double>(e - l) / e;
        P = 0.0;
    }
    return true;
}

// Scales the distance from the stave's left edge, so 0 stays at 0.
int StaveXMap::Left(int x) const
{
    return TruncToInt(x * U);
}

// Scales the distance back from x1, so x1 lands exactly on y1. With x1 800, y1 1000 and P 1.25,
// 400 goes to 500.
int StaveXMap::Right(int x) const
{
    return y1 - TruncToInt((x1 - x) * P);
}

// Maps the box edges and the four x values stored at bytes 22, 26, 30 and 34 of the record. They
// have to move together or the curve would part from its box.
void RemapSpanX(std::uint8_t* record, const StaveXMap& map)
{
    auto* object = reinterpret_cast<VovObject*>(record);
    SRect& box = object->m_rcBox;
    // An edge outside x0..x1 keeps its place; the four inner values are not held to that test.
    const bool mapLeft = box.left >= map.x0;
    const bool mapRight = box.right <= map.x1;
    constexpr std::array<int, 4> kControlX{22, 26, 30, 34};
    const bool leftOk = map.U > kNoScale;
    const bool rightOk = map.P > kNoScale;
    auto write = [&](int where, int value) {
        WriteNative<std::int16_t>(record + where, Word16(value));
    };
    // A span wholly on one side of the divide uses that side's scale throughout, so its shape is
    // not bent.
    if (box.left < map.d && box.right < map.d && leftOk) {
        if (mapLeft)
            box.left = Word16(map.Left(box.left));
        if (mapRight)
            box.right = Word16(map.Left(box.right));
        for (int w : kControlX)
            write(w, map.Left((ReadNative<std::int16_t>(record + w))));
        return;
    }
    if (box.left >= map.d && box.right >= map.d && rightOk) {
        if (mapLeft)
            box.left = Word16(map.Right(box.left));
        if (mapRight)
            box.right = Word16(map.Right(box.right));
        for (int w : kControlX)
            write(w, map.Right((ReadNative<std::int16_t>(record + w))));
        return;
    }
    if (mapLeft && leftOk)
        box.left = Word16(map.Left(box.left));
    if (mapRight && rightOk)
        box.right = Word16(map.Right(box.right));
    // Reached when the span straddles the divide or its side has no usable scale; each value then
    // goes by the side it lies on.
    for (int w : kControlX) {
        const int x = (ReadNative<std::int16_t>(record + w));
        if (x < map.d ? leftOk : rightOk)
            write(w, map.Map(x));
    }
}

// The page point where a tie meets the note: x from the chord's stem record, y from the note's
// staff position. {0, 0} when the stave, stem or note is missing.
SPoint GetTieAnchor(ScoreContext* context, int cursor, int stem, int note)
{
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    std::uint8_t* stream = GetObjectStream(context, cursor);
    if (stave == nullptr || stream == nullptr || stem < 0 || note < 0)
        return {0, 0};
    const SRect& staff = stave->m_rcStaff;
    const int height = staff.bottom - staff.top;
    const std::uint8_t* stemRecord = stream + stem;
    const std::uint8_t* noteRecord = stream + note;
    int x = GetObjectX(stemRecord) + staff.left;
    // Shape bit 0x08 moves the point right by a quarter of the staff height, rounded.
    if ((StemView(stemRecord).m_bShape & 0x08) != 0)
        x += (height + 2) >> 2;
    x += (NoteView(noteRecord).m_bPlacement & 0x80) != 0 ? 1 : -1;
    // Position 128 is the staff's bottom, and a step is an eighth of its height: with height 32,
    // position 132 lies 16 above the bottom.
    const int y = staff.bottom - ((height * (NoteView(noteRecord).m_bPosition - 128)) >> 3);
    return {x, y};
}

SPoint GetTieAnchor(ScoreContext* context, int cursor)
{
    return GetTieAnchor(context, cursor, GetCurrentStem(context, cursor),
                        GetCurrentNote(context, cursor));
}

// Remaps cursor 0's stave in one pass over its stream. Records whose box ends before x0 are left
// alone, but stems and notes there are still remembered for ties that start or end at them.
void RemapStaveX(ScoreContext* context, const SpecialOffsets& specials, int x0, int x1, int y0,
                 int y1, int d, int e, int f, int g, bool shiftSpecial)
{
    StaveXMap map;
    StaveHeader* stave = GetStaveHeader(context, 0);
    std::uint8_t* stream = GetObjectStream(context, 0);
    if (stave == nullptr || stream == nullptr || !map.Build(x0, x1, y0, y1, d, e, f, g))
        return;
    const int width = stave->m_rcStaff.right - stave->m_rcStaff.left;
    RemapWalk walk(context, stream, map, specials, width);
    StaveIterSlot* slot = GetCurrentIterSlot(context, 0);
    const int last = stave->m_nLastObject;
    for (int offset = 0; offset <= last;) {
        std::uint8_t* record = stream + offset;
        const int size = RecordSizeOf(record);
        // A size of 0 would keep the loop on this record forever.
        if (size == 0)
            break;
        const int type = GetObjectType(record);
        VovObject* object = ObjectAt(stream, offset);
        const RespacingKind kind = RespacingKindOf(type);
        if (kind == RespacingKind::Follower) {
            if (type == OT_NOTE)
                walk.note = offset;
            walk.carry = false;
        } else if (kind == RespacingKind::GroupPart) {
            walk.GroupPart(record);
        } else if (kind != RespacingKind::Fixed && type >= 0 && object->m_rcBox.right >= x0) {
            // Special records are left out of the map; the pass just notes how far they may move
            // left, which is at most map.X and no further than x 0 for a box inside the stave.
            if (walk.IsSpecial(offset)) {
                walk.specialMin =
                    std::min(walk.specialMin, std::min<int>(map.X, object->m_rcBox.left));
            } else {
                switch (kind) {
                case RespacingKind::Barline:
                    if (object->m_rcBox.left < 0)
                        break;
                    if (object->m_rcBox.right >= x1) {
                        // With no divide, a barline at or beyond the end of the range moves
                        // rigidly with that end, and the signatures after it follow by the same
                        // amount.
                        if (d == -1) {
                            MoveBoxRight(object, y1 - x1);
                            walk.carry = true;
                            walk.carried = y1 - x1;
                        }
                        break;
                    }
                    walk.Point(offset, object, false);
                    walk.carry = true;
                    break;
                case RespacingKind::Clef:
                    // A clef without bit 0x80 stays in place, and a carry of 0 holds the
                    // signatures right after it in place too.
                    if ((ClefView(record).m_bClef & 0x80) == 0) {
                        walk.carry = true;
                        walk.carried = 0;
                    } else {
                        walk.Point(offset, object, false);
                    }
                    break;
                case RespacingKind::StaveEnd:
                    // The end record moves by the growth of the range; when the range shrinks it
                    // stays.
                    if (y1 - y0 > x1 - x0)
                        MoveBoxRight(object, (y1 - y0) - (x1 - x0));
                    break;
                case RespacingKind::Extent:
                case RespacingKind::GroupStart:
                    walk.Extent(object, kind == RespacingKind::GroupStart);
                    break;
                case RespacingKind::Curve:
                    walk.Curve(offset, object, type);
                    break;
                case RespacingKind::Signature:
                    walk.Point(offset, object, true);
                    break;
                case RespacingKind::Point:
                    if (type == OT_STEM)
                        walk.stem = offset;
                    walk.Point(offset, object, false);
                    break;
                default:
                    break;
                }
            }
        }
        // Also covers stems that were passed over above, as special records or left of x0.
        if (type == OT_STEM)
            walk.stem = offset;
        // The loop steps by record size instead of through the cursor, so it has to put its stem
        // and note into the iteration slot itself.
        if (slot != nullptr && (type == OT_STEM || type == OT_NOTE)) {
            slot->m_nStem = static_cast<std::int16_t>(walk.stem);
            slot->m_nNote = static_cast<std::int16_t>(walk.note);
        }
        offset += size;
    }
    // The specials shift together by one amount, which keeps their distances. With X 12 and boxes
    // starting at 8 and 30, both move left by 8.
    if (!shiftSpecial || walk.specialMin >= width)
        return;
    for (int offset : specials)
        if (offset >= 0 && offset <= last)
            MoveBoxRight(ObjectAt(stream, offset), -walk.specialMin);
}

// Spreads what fills the first width - n of the stave over its whole width. With width 1000 and n
// 200 an anchor at 400 goes to 500, and a closing barline that reaches 800 moves by 200. A
// negative n squeezes instead.
int StretchMeasure(ScoreContext* context, int n)
{
    StaveHeader* stave = GetStaveHeader(context, 0);
    if (stave == nullptr)
        return -1;
    const int current = GetObjectOffset(context, 0);
    const int width = stave->m_rcStaff.right - stave->m_rcStaff.left;
    // Beyond the width the map would carry barlines past the stave's end.
    if (n < width)
        RemapStaveX(context, kNoSpecialOffsets, 0, width - n, 0, width, -1, -1, 0, (width + 2) >> 2,
                    true);
    // The remap may have moved the slot's stem and note, so the cursor is set on its object again.
    return GoToObject(context, 0, current);
}

// Works like StretchMeasure but keeps the stave's opening in place: with `from` 100, width 1000
// and n 100, the range 100..900 spreads to 100..1000 and an anchor at 500 goes to 550.
int StretchAfterStaveStart(ScoreContext* context, int n)
{
    StaveHeader* stave = GetStaveHeader(context, 0);
    std::uint8_t* stream = GetObjectStream(context, 0);
    if (stave == nullptr || stream == nullptr)
        return -1;
    const int current = GetObjectOffset(context, 0);
    const int width = stave->m_rcStaff.right - stave->m_rcStaff.left;
    // The right edge of the stave's opening: its barline, clef and
    // signatures before the first record of another kind.
    int opening = 0;
    for (int offset = 0; offset <= stave->m_nLastObject;) {
        const std::uint8_t* record = stream + offset;
        const int size = RecordSizeOf(record);
        if (size == 0)
            break;
        const int type = GetObjectType(record);
        if (type != OT_SBEG && type != OT_BARL && type != OT_CLEF && type != OT_KYSG &&
            type != OT_TMSG)
            break;
        // The start record's box is not counted as part of the opening's width.
        if (type != OT_SBEG)
            opening = std::max<int>(opening, ObjectAt(stream, offset)->m_rcBox.right);
        offset += size;
    }
    // One past the opening, so that the opening's records end before x0 and the remap passes over
    // them.
    const int from = opening + 1;
    // Beyond the width after the opening the map would carry barlines past
    // the stave's end.
    if (n < width - from)
        RemapStaveX(context, kNoSpecialOffsets, from, width - n, from, width, -1, -1, 0,
                    (width + 2) >> 2, true);
    return GoToObject(context, 0, current);
}

namespace
{

bool IsSpacingStop(int type)
{
    return type == OT_VRTE || type == OT_CLEF || type == OT_KYSG || type == OT_TMSG ||
           type == OT_BARL || type == OT_SEND;
}

// Kinds whose right edge can push the record after them. Unlike the spacing stops, these include
// stems and OT_GRCN but not the stave end.
bool PushesNext(int type)
{
    return type == OT_BARL || type == OT_CLEF || type == OT_GRCN || type == OT_KYSG ||
           type == OT_TMSG || type == OT_STEM || type == OT_VRTE;
}

// The next chord, clef, signature or barline after the current object, or
// the stave-end record; its offset.
int NextSpacingStop(ScoreContext* context)
{
    // This moves cursor 0's iteration, so a caller that wants to measure from its own record again
    // must go back to it first.
    for (std::uint8_t* object = NextChord(context, 0); object != nullptr;
         object = NextChord(context, 0))
        if (IsSpacingStop(GetObjectType(object)))
            return GetObjectOffset(context, 0);
    return GetStaveHeader(context, 0)->m_nLastObject;
}

} // namespace

// Makes room around the current record in two steps: it is moved clear of the record before it,
// then the music after it, up to the next barline, is squeezed to the right if the two still
// collide. The squeeze needs the record's final place, so the order matters.
void SpaceAfterRecord(ScoreContext* context)
{
    StaveHeader* stave = GetStaveHeader(context, 0);
    StaveIterSlot* slot = GetCurrentIterSlot(context, 0);
    if (stave == nullptr || slot == nullptr)
        return;
    const int r = slot->m_nObject;
    const int p = slot->m_nPrevObject;
    std::uint8_t* stream = GetObjectStream(context, 0);
    const int s = (stave->m_rcStaff.bottom - stave->m_rcStaff.top) / 4;
    SRect& box = ObjectAt(stream, r)->m_rcBox;
    if (p >= 0 && p != r && PushesNext(GetObjectType(stream + p))) {
        const SRect& before = ObjectAt(stream, p)->m_rcBox;
        if (before.right > box.left) {
            // Enough to clear the overlap and leave a quarter of the staff height between the two.
            int v = before.right - box.left + s;
            const SRect& next = ObjectAt(stream, NextSpacingStop(context))->m_rcBox;
            // If that would run into the next stop, the record is centred between its neighbours
            // instead. With the previous edge at 120, a box 100..110 and the next stop at 130, v
            // is 125 - 105 = 20.
            if (next.left < box.right + v)
                v = (next.left + before.right) / 2 - (box.left + box.right) / 2;
            if (v > 0)
                MoveBoxRight(ObjectAt(stream, r), v);
        }
    }
    // The first step may have advanced the iteration, so the search for the next stop starts from
    // the record again.
    GoToObject(context, 0, r);
    int zoneEnd = r;
    int next = NextSpacingStop(context);
    // A key signature with a time signature to its right counts as one block, so that the music is
    // cleared past both. The second search goes on from the time signature.
    if (GetObjectType(stream + r) == OT_KYSG && GetObjectType(stream + next) == OT_TMSG &&
        box.right < ObjectAt(stream, next)->m_rcBox.left) {
        zoneEnd = next;
        next = NextSpacingStop(context);
    }
    const SRect& zone = ObjectAt(stream, zoneEnd)->m_rcBox;
    const SRect& after = ObjectAt(stream, next)->m_rcBox;
    GoToObject(context, 0, r);
    if (zone.right >= after.left) {
        // The nearest barline is the fixed end of the squeeze; without one nothing after the
        // record moves.
        int barline = -1;
        for (std::uint8_t* object = GetCurrentObject(context, 0); object != nullptr;
             object = NextChord(context, 0))
            if (GetObjectType(object) == OT_BARL) {
                barline = GetObjectOffset(context, 0);
                break;
            }
        if (barline >= 0) {
            // Source and target end at the same x, so the barline stays while the music before it
            // closes up. The block's records are passed as specials and, with no shift asked for,
            // keep the places just given to them.
            const int barLeft = ObjectAt(stream, barline)->m_rcBox.left;
            RemapStaveX(context, {r, zoneEnd != r ? zoneEnd : -1, -1, -1}, after.left, barLeft,
                        zone.right + s, barLeft, -1, -1, 0, s, false);
        }
    }
    GoToObject(context, 0, r);
}
