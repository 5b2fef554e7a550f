/*
 * Inserts, changes and deletes key signatures, in one stave or across the system of cursor 0. A
 * system-wide insertion first checks the place in the staves one by one and inserts only when none
 * refuses; then it fills the new records, refreshes the signatures of their staves and converts
 * the MIDI they govern. Cursor 0 carries the selected stave and object from helper to helper, so
 * the helpers move it, and the system-wide functions select the caller's stave again before they
 * return. The work cursor is scratch space.
 */
#include "editops/key_signatures.h"

#include "editops/governed_refresh.h"
#include "editops/signature_alignment.h"
#include "editops/stave_signatures.h"
#include "editops/stave_walks.h"
#include "store/backward_steps.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <cstdlib>

namespace
{

constexpr int kKeySize = static_cast<int>(sizeof(KeySignatureRecord));
// Types below this are notation objects; markings and others follow.
constexpr int kFirstNonNotationType = 16;

KeySignatureRecord* keyAt(ScoreContext* context, int offset)
{
    return reinterpret_cast<KeySignatureRecord*>(GetObjectStream(context, 0) + offset);
}

bool sameKey(int kind, int count, int otherKind, int otherCount)
{
    // Without accidentals the kind does not matter: (1, 0) equals (2, 0), while (1, 3) and (2, 3)
    // differ.
    return count == otherCount && (count == 0 || kind == otherKind);
}

// The refresh after a key changed in cursor 0's stave: what it governs, the
// stave's signatures, and the system's alignment.
void refreshAfterChange(ScoreContext* context, int offset, bool deleted)
{
    RefreshGoverned(context, offset, OT_KYSG, deleted);
    // The path is copied only now because RefreshGoverned has used and reset the work cursor.
    // Working on the copy keeps cursor 0 on its object.
    CopyCursorPath(context, 0, kWorkCursor);
    RefreshStaveSignatures(context, kWorkCursor);
    ResetCursor(context, kWorkCursor);
    if (!SkipsAlignment(context, false))
        AlignSystemSignatures(context);
}

// The x a new key at x in cursor 0's stave takes from a key signature within
// a stave height h of it in any stave of the system (the first found).
int snapToOtherStaves(ScoreContext* context, int x, int h)
{
    CopyCursorPath(context, 0, kWorkCursor);
    int snapped = x;
    // The search goes on to the next stave as long as x is unchanged, so a key standing exactly at
    // x does not end it.
    for (int i = 0; snapped == x && i < GetStaveCount(context, kWorkCursor); ++i) {
        if (SelectStave(context, kWorkCursor, i) == 0)
            break;
        // Objects are taken in x order, so the first one starting right of x ends the stave; a key
        // further right is no candidate.
        for (std::uint8_t* object = FirstObject(context, kWorkCursor);
             object != nullptr && BoxOf(object).left <= x;
             object = NextChord(context, kWorkCursor)) {
            if (GetObjectType(object) != OT_KYSG)
                continue;
            // With h 32 and x 100, a key boxed from 60 to 80 is too far by its left edge (40) but
            // near enough by its right (20), so its x is taken. A distance of exactly h counts for
            // the left edge only.
            if (std::abs(BoxOf(object).left - x) <= h || std::abs(BoxOf(object).right - x) < h) {
                snapped = GetObjectX(object);
                break;
            }
        }
    }
    ResetCursor(context, kWorkCursor);
    return snapped;
}

// The key signature (kind, count) in force at x in cursor 0's stave: the
// last one left of the first object right of x; (0, 0) when none.
std::pair<int, int> keyInForce(ScoreContext* context, int x)
{
    std::pair<int, int> key{0, 0};
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        // An object exactly at x still counts, since only a larger x ends the walk.
        if (GetObjectX(object) > x)
            break;
        if (GetObjectType(object) == OT_KYSG)
            key = {KeySignatureView(object).m_bKind, KeySignatureView(object).m_bCount};
    }
    return key;
}

// Where a key may go at the stave-relative point in cursor 0's stave: the
// offset of the object it goes in front of, -1 when the place is refused.
// `metAccidentals` is set when the walk met a key signature with
// accidentals.
int keyPlace(ScoreContext* context, SPoint point, int h, bool& metAccidentals)
{
    // `barline` and `clef` hold the last of each in the current run of signatures, and `conflict`
    // tells that the run had two of one sort. `before` is the last object passed and `stop` the
    // one the key would go in front of.
    int barline = -1;
    int clef = -1;
    bool conflict = false;
    bool time = false;
    int before = -1;
    int stop = -1;
    std::uint8_t* stream = GetObjectStream(context, 0);
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        const int type = GetObjectType(object);
        // Markings are passed over before anything is recorded, so they never become the neighbour
        // that the later tests look at.
        if (IsMarkingType(type))
            continue;
        const int offset = GetObjectOffset(context, 0);
        if (type == OT_KYSG && KeySignatureView(object).m_bCount != 0)
            metAccidentals = true;
        if (GetObjectX(object) > point.x) {
            stop = offset;
            break;
        }
        if (type == OT_BARL) {
            conflict = conflict || barline >= 0;
            barline = offset;
        } else if (type == OT_CLEF) {
            conflict = conflict || clef >= 0;
            clef = offset;
        } else if (type == OT_TMSG) {
            // Other notation, such as a chord, ends the run once it starts more than a stave
            // height from the left edge: a barline or clef before it no longer allows a key here.
            // Objects nearer the edge leave the run open.
            time = true;
        } else if (type != OT_KYSG && type < kFirstNonNotationType && BoxOf(object).left > h) {
            barline = clef = -1;
            conflict = false;
        }
        const SRect& box = BoxOf(object);
        // A point inside an object's box puts the key behind that object, even when the object's
        // centre would suggest the front. The following record becomes the stop, and a time
        // signature there counts as part of the run.
        if (box.left <= point.x && point.x < box.right && box.top <= point.y &&
            point.y < box.bottom) {
            before = offset;
            std::uint8_t* next = NextChord(context, 0);
            if (next != nullptr && GetObjectType(next) == OT_TMSG)
                time = true;
            stop = next != nullptr ? GetObjectOffset(context, 0) : -1;
            break;
        }
        before = offset;
    }
    // The key needs an object on both sides, and the one it would go in front of must not be a key
    // already.
    if (stop < 0 || before < 0 || GetObjectType(stream + stop) == OT_KYSG)
        return -1;
    if (barline < 0 && clef < 0 && !time)
        return -1;
    // A run with a repeated barline or clef is accepted only when it has a barline and any clef
    // starts left of the last one. With barlines at 100 and 200, a clef at 190 passes and one at
    // 210 is refused.
    if (conflict &&
        (barline < 0 || (clef >= 0 && BoxOf(stream + clef).left >= BoxOf(stream + barline).left)))
        return -1;
    // A key right behind the time signature would make two in one place. The test against m_nUsed
    // keeps the read inside the stave's records.
    if (GetObjectType(stream + stop) == OT_TMSG) {
        const int after = stop + GetObjectLength(stream + stop);
        if (after < GetStaveHeader(context, 0)->m_nUsed && GetObjectType(stream + after) == OT_KYSG)
            return -1;
    }
    const int beforeType = GetObjectType(stream + before);
    // The neighbour in front must be a clef, a barline, the stave's begin, or a time signature
    // that itself follows a barline or clef. Other notation passes only within a stave height of
    // the left edge.
    if (beforeType < kFirstNonNotationType && beforeType != OT_CLEF && beforeType != OT_BARL) {
        if (beforeType == OT_TMSG) {
            // PrevChord steps from the current object, and the walk above has left the cursor
            // further on.
            GoToObject(context, 0, before);
            const std::uint8_t* earlier = PrevChord(context, 0);
            if (earlier == nullptr ||
                (GetObjectType(earlier) != OT_BARL && GetObjectType(earlier) != OT_CLEF))
                return -1;
        } else if (beforeType != OT_SBEG && BoxOf(stream + before).left > h) {
            return -1;
        }
    }
    if (IsPlainClef(stream + stop))
        return -1;
    return stop;
}

// Deletes the key signature under the stave-relative point of cursor 0's
// stave; its offset, -1 when none is there.
int deleteKeyUnder(ScoreContext* context, SPoint point)
{
    std::uint8_t* object = FindObjectOfTypeAtPoint(context, 0, point, OT_KYSG);
    if (object == nullptr || GetObjectType(object) != OT_KYSG)
        return -1;
    const int offset = GetObjectOffset(context, 0);
    return DeleteObjectSpace(context, 0, kKeySize) != nullptr ? offset : -1;
}

} // namespace

int InsertKeySignatureAt(ScoreContext* context, int x, int kind, int count)
{
    if (InsertObjectAtX(context, 0, x, kKeySize, OT_KYSG) == nullptr)
        return -1;
    const int offset = GetObjectOffset(context, 0);
    // Kind and count are written before the refresh, which has to work with the new key's values.
    keyAt(context, offset)->m_bKind = static_cast<std::uint8_t>(kind);
    keyAt(context, offset)->m_bCount = static_cast<std::uint8_t>(count);
    if (RefreshStaveSignatures(context, 0) != 1)
        return -1;
    if (!SkipsAlignment(context, true))
        AlignSystemSignatures(context);
    return offset;
}

int SetKeySignatureAt(ScoreContext* context, SPoint page, int kind, int count)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const SPoint point = StaveRelative(context, page);
    if (FindObjectOfTypeAtPoint(context, 0, point, OT_KYSG) != nullptr &&
        GetObjectType(GetCurrentObject(context, 0)) == OT_KYSG) {
        const int offset = GetObjectOffset(context, 0);
        KeySignatureRecord* key = keyAt(context, offset);
        // A count of 0 with no previous kind stored removes the record instead of keeping an empty
        // key. The result is then 0, not the key's offset.
        if (count == 0 && key->m_bPreviousKind == 0) {
            DeleteObjectSpace(context, 0, kKeySize);
            refreshAfterChange(context, offset, true);
            return 0;
        }
        key->m_bKind = static_cast<std::uint8_t>(kind);
        key->m_bCount = static_cast<std::uint8_t>(count);
        refreshAfterChange(context, offset, false);
        return offset;
    }
    if (point.x <= 0)
        return -1;
    // The seek leaves the cursor on the object at x, which is what lets PrevObject below give the
    // neighbour in front.
    const std::uint8_t* at = SeekObjectAtX(context, 0, point.x);
    if (at == nullptr || GetObjectType(at) == OT_KYSG)
        return -1;
    const int atType = GetObjectType(at);
    const std::uint8_t* before = PrevObject(context, 0);
    const int beforeType = before != nullptr ? GetObjectType(before) : -1;
    if (beforeType != OT_CLEF && beforeType != OT_BARL && beforeType != OT_SBEG)
        return -1;
    // A key right behind the stave's begin may not push in front of a barline or clef, nor, by the
    // next test, come between a barline and its clef.
    if (beforeType == OT_SBEG && (atType == OT_BARL || atType == OT_CLEF))
        return -1;
    if (beforeType == OT_BARL && atType == OT_CLEF)
        return -1;
    const int x = snapToOtherStaves(context, point.x, SelectedStaveHeight(context));
    const int offset = InsertKeySignatureAt(context, x, kind, count);
    if (offset < 0)
        return -1;
    // The snapped x goes in after the insertion, so the signatures are refreshed and aligned a
    // second time with it.
    keyAt(context, offset)->m_nX = static_cast<std::int16_t>(x);
    refreshAfterChange(context, offset, false);
    return offset;
}

int SetKeySignaturesInSystem(ScoreContext* context, SPoint page, const SystemInts& widths,
                             const SystemInts& offsets, const SystemInts& kinds,
                             const SystemInts& counts)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const int caller = GetStaveIndex(context, 0);
    const SPoint point = StaveRelative(context, page);
    // The SystemInts arrays have kSystemSlots entries, so staves beyond that number are left
    // alone.
    const int count = std::min(GetStaveCount(context, 0), kSystemSlots);
    bool needed = false;
    bool metAccidentals = false;
    SystemInts places;
    // A place of -1 marks a stave that gets no key.
    places.fill(-1);
    bool placed = true;
    // The first stave that refuses ends the loop, and nothing has been inserted by then.
    for (int i = 0; placed && i < count; ++i) {
        SelectStave(context, 0, i);
        const auto part = static_cast<std::size_t>(StavePart(context, i));
        const auto [kind, accidentals] = keyInForce(context, point.x);
        // One stave whose key in force differs from its part's new key, or from that of slot 0, is
        // enough to go on. Kinds and counts are indexed by part, but widths and offsets by stave.
        needed = needed || !sameKey(kind, accidentals, kinds[part], counts[part]) ||
                 !sameKey(kind, accidentals, kinds[0], counts[0]);
        const int place = keyPlace(context, point, SelectedStaveHeight(context), metAccidentals);
        placed = place >= 0;
        // Kind 0 with count 0 leaves the stave out, though its place was still checked and could
        // refuse the whole insertion.
        if (kinds[part] != 0 || counts[part] != 0)
            places[static_cast<std::size_t>(i)] = place;
    }
    bool anyCount = false;
    for (int i = 0; i < count; ++i)
        anyCount = anyCount || counts[static_cast<std::size_t>(StavePart(context, i))] != 0;
    SystemInts made;
    // Keys without accidentals are inserted only when some walk met a key with accidentals, as
    // there is nothing to cancel otherwise.
    if (!needed || !placed || (!anyCount && !metAccidentals) ||
        !InsertInEveryStave(context, places, kKeySize, OT_KYSG, made)) {
        SelectStave(context, 0, caller);
        return -1;
    }
    bool stayed = false;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (made[n] < 0)
            continue;
        SelectStave(context, 0, i);
        const auto part = static_cast<std::size_t>(StavePart(context, i));
        const int h = SelectedStaveHeight(context);
        KeySignatureRecord* key = keyAt(context, made[n]);
        key->m_nX = point.x;
        key->m_bKind = static_cast<std::uint8_t>(kinds[part]);
        key->m_bCount = static_cast<std::uint8_t>(counts[part]);
        // At point x 200, an offset of 10 and a width of 32 give a box from 210 to 242, as high as
        // the stave.
        const int left = point.x + offsets[n];
        SetSRect(key->m_Header.m_rcBox, left, 0, left + widths[n], h);
        key->m_Header.m_nAnchorDx = 0;
        // The refresh and a possible deletion need the cursor on the new record.
        GoToObject(context, 0, made[n]);
        const bool kept = RefreshStaveSignatures(context, 0) == 1;
        // The counts are read again after the refresh: a key left with neither accidentals nor
        // naturals is taken out, and its stretch is converted as for a deletion.
        if (kept && keyAt(context, made[n])->m_bCount == 0 &&
            keyAt(context, made[n])->m_bNaturals == 0) {
            DeleteObjectSpace(context, 0, kKeySize);
            RefreshGoverned(context, made[n], OT_KYSG, true);
            continue;
        }
        // A refresh result other than 1 is treated as the record being gone.
        RefreshGoverned(context, made[n], OT_KYSG, !kept);
        stayed = stayed || kept;
    }
    SelectStave(context, 0, caller);
    if (!SkipsAlignment(context, false))
        AlignSystemSignatures(context);
    if (!stayed)
        return -1;
    SelectStave(context, 0, caller);
    return GetObjectOffset(context, 0);
}

int SetKeySignatureInSystem(ScoreContext* context, SPoint page, int kind, int count)
{
    SystemInts widths;
    // One width of a stave height and zero offsets serve the staves alike, so each box starts at
    // the point.
    widths.fill(SelectedStaveHeight(context));
    SystemInts kinds;
    kinds.fill(kind);
    SystemInts counts;
    counts.fill(count);
    return SetKeySignaturesInSystem(context, page, widths, SystemInts{}, kinds, counts);
}

int DeleteKeySignatureInSystem(ScoreContext* context, SPoint page)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const int caller = GetStaveIndex(context, 0);
    int deleted = 0;
    for (int i = 0; i < GetStaveCount(context, 0); ++i) {
        SelectStave(context, 0, i);
        const SRect* rect = GetStaveRect(context, 0);
        const int h = SelectedStaveHeight(context);
        // For h 32, d is 4 and e is 8, so a stave 32 high is probed at heights 16, 4 and 28, first
        // at x, then at x - 4, then at x + 8. The first hit ends the probing, so a stave loses one
        // key at most.
        const int d = (h + 4) / 8;
        const int e = (h + 2) / 4;
        const int x = page.x - rect->left;
        const int ys[] = {(rect->bottom - rect->top) / 2, d, rect->bottom - rect->top - d};
        const int xs[] = {x, x - d, x + e};
        int offset = -1;
        for (int px = 0; offset < 0 && px < 3; ++px)
            for (int py = 0; offset < 0 && py < 3; ++py)
                offset = deleteKeyUnder(context, {static_cast<std::int16_t>(xs[px]),
                                                  static_cast<std::int16_t>(ys[py])});
        // A stave without a key near the point is passed over and does not stop the others.
        if (offset < 0)
            continue;
        ++deleted;
        RefreshGoverned(context, offset, OT_KYSG, true);
    }
    SelectStave(context, 0, caller);
    // The result is the number of staves that lost a key, not an offset.
    return deleted > 0 ? deleted : -1;
}
