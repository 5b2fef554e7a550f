/*
 * Carries clefs, key signatures and time signatures from system to system through a score part,
 * and fills measures that hold nothing with rests. The three unify operations save cursor 0, walk
 * the systems in reading order and restore it at the end. Clefs and keys travel in tables indexed
 * by part, while the time is a single value taken from the top stave. What one system leaves in
 * the table or value is what the next system receives, so the systems must be visited in order.
 * Insertions and deletions shift the object streams, which is why staves are selected again and
 * records looked up afresh after an edit.
 */
#include "editops/signature_unify.h"

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/selection_marks.h"
#include "editops/signature_alignment.h"
#include "editops/signature_places.h"
#include "editops/signature_zone.h"
#include "editops/stream_records.h"
#include "editops/time_signatures.h"
#include "store/chord_group.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int c0 = kPositionCursor;

// The part byte of stave n of cursor 0's system; -1 beyond the table or
// beyond the 36 parts the unify tables hold.
int partOfStave(ScoreContext* context, int n)
{
    const SystemStaffTable* table = GetStaffTable(context, c0);
    if (table == nullptr || n < 0 || n >= table->m_nCount || n >= kMaxStaves)
        return -1;
    const int part = table->m_aEntries[n].m_bPart;
    // Parts are not wrapped into range here: a part past the tables gives -1, and callers test for
    // that before indexing.
    return part < kMaxParts ? part : -1;
}

// Selects the systems of cursor 0's score part from (page, system) on and
// calls visit() with each; false as soon as one cannot be selected.
template <typename Visit> void forEachSystemFrom(ScoreContext* context, int page, int system,
                                                 Visit visit)
{
    for (int p = page; p < GetPageCount(context, c0); ++p) {
        if (SelectPage(context, c0, p) == 0)
            return;
        // The starting system applies to the first page only. Starting from page 2, system 3, the
        // walk takes page 2 from system 3 on and then page 3 from system 0.
        for (int s = p == page ? system : 0; s < GetSystemCount(context, c0); ++s) {
            if (SelectSystem(context, c0, s) == 0)
                return;
            visit();
        }
    }
}

// Calls visit(n) with cursor 0 on stave n, passing over staves that cannot be selected. A return
// inside the visitor ends the work on that stave only, not the loop over the system.
template <typename Visit> void forEachStave(ScoreContext* context, Visit visit)
{
    for (int n = 0; n < GetStaveCount(context, c0); ++n)
        if (SelectStave(context, c0, n) != 0)
            visit(n);
}

// Describes where a walk over the start of a stave ends. An object whose type satisfies stops()
// ends it at any x; the others end it by distance, measured in stave heights h.
struct ZoneRule {
    bool (*stops)(int type);
    int limit;      // any other object beyond limit x h stops the walk
    bool inclusive; // ... at it too
};

// The zone walk of cursor 0's stave: the offset of the object it ends on,
// stepping back one object when the stop object reaches 2h; -1 when the
// stave ends first.
int zoneEnd(ScoreContext* context, const ZoneRule& rule)
{
    const int h = StaveBeginHeight(context, c0);
    if (FirstObject(context, c0) == nullptr)
        return -1;
    int previous = GetObjectOffset(context, c0);
    for (std::uint8_t* object = NextObject(context, c0); object != nullptr;
         object = NextObject(context, c0)) {
        const int type = GetObjectType(object);
        const int x = GetObjectX(object);
        // Barlines have a limit of their own, so one at the very start of the stave is passed
        // over. With h = 40 a barline stops the walk beyond x = 20; another object stops it beyond
        // 160 under limit 4 exclusive, or from 80 on under limit 2 inclusive.
        const bool stop = rule.stops(type) ||
                          (type == OT_BARL ? x > h / 2
                                           : (rule.inclusive ? x >= rule.limit * h
                                                             : x > rule.limit * h));
        if (stop) {
            // A stop object whose right edge reaches 2h belongs to the music rather than to the
            // opening, so the object before it is the answer. Part-tag records are excluded before
            // their box is read. With h = 40, a clef ending at x = 70 is returned itself, but one
            // ending at 80 gives its predecessor.
            const bool reaches =
                !IsPartTag(reinterpret_cast<const char*>(object)) && BoxOf(object).right >= 2 * h;
            return reaches ? previous : GetObjectOffset(context, c0);
        }
        previous = GetObjectOffset(context, c0);
    }
    return -1;
}

const std::uint8_t* recordAt(ScoreContext* context, int offset)
{
    return StreamRecordAt(context->m_aCursors[c0].m_pStave, offset);
}

// The clef deletion takes a page point, while record boxes are relative to the stave, so the
// staff's corner is added to the middle of the box.
SPoint pageCentreOf(ScoreContext* context, const std::uint8_t* record)
{
    const SRect& staff = GetStaveHeader(context, c0)->m_rcStaff;
    const SRect& box = BoxOf(record);
    return {staff.left + (box.left + box.right) / 2, staff.top + (box.top + box.bottom) / 2};
}

} // namespace

void CollectSystemClefs(ScoreContext* context, PartClefTable& clefs)
{
    static constexpr ZoneRule rule{
        [](int t) {
            return t == OT_CLEF || t == OT_GRCN || t == OT_KYSG || t == OT_VRTE || t == OT_TRIL;
        },
        4, false};
    forEachStave(context, [&](int n) {
        const int part = partOfStave(context, n);
        const std::uint8_t* end = recordAt(context, zoneEnd(context, rule));
        // Only a walk that ends on a clef fills the part's entry; otherwise the entry stays as it
        // was, and 0 means no clef is known yet. When two staves carry the same part, the lower
        // one is visited later and its clef stays.
        if (part >= 0 && end != nullptr && HasTag(end, "clef"))
            clefs[static_cast<std::size_t>(part)] = ClefView(end).m_bClef & 0x7F;
    });
}

void UnifySystemClefs(ScoreContext* context, PartClefTable& clefs, bool fromStart)
{
    static constexpr ZoneRule rule{[](int t) {
                                       return t == OT_CLEF || t == OT_GRCN || t == OT_KYSG ||
                                              t == OT_TMSG || t == OT_VRTE || t == OT_TRIL;
                                   },
                                   2, true};
    forEachStave(context, [&](int n) {
        const int part = partOfStave(context, n);
        if (part < 0)
            return;
        // A reference into the table, so whatever this stave ends with is handed to the part's
        // stave in the next system.
        int& clef = clefs[static_cast<std::size_t>(part)];
        const int h = StaveBeginHeight(context, c0);
        int zone = zoneEnd(context, rule);
        const std::uint8_t* end = recordAt(context, zone);
        if (end != nullptr && HasTag(end, "clef")) {
            // The table outranks the stave: a clef already here is read only when the part has
            // none so far, and is otherwise overwritten below.
            if (clef == 0)
                clef = ClefView(end).m_bClef & 0x7F;
        } else {
            const SRect& staff = GetStaveHeader(context, c0)->m_rcStaff;
            // The new clef goes a quarter of a stave height in from the left edge, rounded: h = 40
            // gives 42 / 4 = 10. Clef 1 stands in when the part has none yet.
            zone = InsertClefAt(context, {staff.left + (h + 2) / 4, staff.top}, clef != 0 ? clef : 1);
            if (zone < 0 || SelectStave(context, c0, n) == 0)
                return;
            // The stream is fetched again after the insertion and the reselection, since an
            // earlier pointer need not hold any more. The box is then made half a stave height
            // wide, 20 for h = 40.
            auto* inserted = reinterpret_cast<VovObject*>(GetObjectStream(context, c0) + zone);
            inserted->m_rcBox.right = static_cast<std::int16_t>(inserted->m_rcBox.left + (h + 1) / 2);
        }
        if (clef == 0)
            clef = 1;
        // The table holds seven-bit values, so this store also clears the top bit of the record's
        // clef byte.
        ClefView(GetObjectStream(context, c0) + zone).m_bClef = static_cast<std::uint8_t>(clef);
        // The clefs after the zone's.
        int offset = zone + RecordSizeOf(recordAt(context, zone));
        while (const std::uint8_t* record = recordAt(context, offset)) {
            if (HasTag(record, "send"))
                break;
            if (!HasTag(record, "clef")) {
                // A chord is stepped over as a whole group, with the bytes left in the stream as
                // its bound; other records advance by their own size.
                offset += IsChordRecord(record)
                              ? GetChordSize(record, GetStaveHeader(context, c0)->m_nUsed - offset)
                              : RecordSizeOf(record);
                continue;
            }
            // From the start of the part, later clefs stay and the last one becomes the clef the
            // next system opens with. Otherwise they are deleted so that the starting clef holds
            // throughout. After a successful deletion the offset stays put, because the following
            // record has moved into its place; after a failed one it must advance or the loop
            // would never end.
            if (fromStart) {
                clef = ClefView(record).m_bClef & 0x7F;
                offset += RecordSizeOf(record);
            } else if (DeleteClefAt(context, pageCentreOf(context, record)) < 0 ||
                       SelectStave(context, c0, n) == 0) {
                offset += RecordSizeOf(record);
            }
        }
    });
}

int UnifyClefs(ScoreContext* context, int fromStart)
{
    const int depth = GetCursorLevel(context, c0);
    // Starting from the beginning needs only a selected score part. Starting from the current
    // place needs a selected system, because its page and system indexes are read from the saved
    // cursor.
    if (depth < SL_SCOREPART || (fromStart == 0 && depth < SL_SYSTEM))
        return -1;
    CursorMark mark{};
    SaveCursor(context, c0, mark);
    const int page = fromStart != 0 ? 0 : mark.m_anIndex[CD_PAGE];
    const int system = fromStart != 0 ? 0 : mark.m_anIndex[CD_SYSTEM];
    PartClefTable clefs{};
    if (SelectPage(context, c0, page) == 0 || SelectSystem(context, c0, system) == 0) {
        RestoreCursor(context, c0, mark);
        return fromStart != 0 ? 0 : -1;
    }
    // The first system's clefs must be in the table before any system is rewritten, since unifying
    // gives the table precedence over what stands in the staves.
    CollectSystemClefs(context, clefs);
    forEachSystemFrom(context, page, system,
                      [&] { UnifySystemClefs(context, clefs, fromStart != 0); });
    RestoreCursor(context, c0, mark);
    return 0;
}

// ---- Key signatures -------------------------------------------------------------------

bool CollectSystemKeys(ScoreContext* context, PartKeyTable& keys)
{
    bool none = true;
    forEachStave(context, [&](int n) {
        const int part = partOfStave(context, n);
        // A part that already has a kind is left alone. Within a system the uppermost stave with a
        // key therefore decides for its part, and over repeated calls an earlier system's key is
        // kept.
        if (part < 0 || keys[static_cast<std::size_t>(part)].m_nKind != 0)
            return;
        const int h = StaveBeginHeight(context, c0);
        if (FirstObject(context, c0) == nullptr)
            return;
        for (std::uint8_t* object = NextObject(context, c0); object != nullptr;
             object = NextObject(context, c0)) {
            const int type = GetObjectType(object);
            const int x = GetObjectX(object);
            // The distance test comes before the key test, so only a key left of 2h counts as an
            // opening one: with h = 40, a key at x = 79 is taken and one at 80 is not. Clefs and
            // barlines within h / 2 do not end the search.
            if (type == OT_GRCN || type == OT_TMSG || type == OT_VRTE || type == OT_TRIL ||
                ((type == OT_BARL || type == OT_CLEF) && x > h / 2) || x >= 2 * h)
                return;
            if (type == OT_KYSG) {
                const SRect& box = BoxOf(object);
                keys[static_cast<std::size_t>(part)] = {KeySignatureView(object).m_bKind,
                                                        KeySignatureView(object).m_bCount,
                                                        box.right - box.left, x};
                none = false;
                return;
            }
        }
    });
    // True means that this call stored no key, which can also happen because the parts already had
    // theirs.
    return none;
}

namespace
{

// A key signature copied out of its record. The copy stays usable while keys are deleted and
// inserted, when offsets and record pointers into the streams would go stale.
struct KeyAt {
    int stave;
    int offset;
    int x;
    SRect box;
    int kind;
    int count;
};

// The first key signature of every stave of cursor 0's system whose x lies
// beyond `after`.
std::vector<KeyAt> nextKeys(ScoreContext* context, int after)
{
    std::vector<KeyAt> keys;
    forEachStave(context, [&](int n) {
        ForEachStreamRecord(context->m_aCursors[c0].m_pStave, 0,
                            [&](int offset, const std::uint8_t* record) {
                                if (!HasTag(record, "kysg") || GetObjectX(record) <= after)
                                    return true;
                                keys.push_back({n, offset, GetObjectX(record), BoxOf(record),
                                                KeySignatureView(record).m_bKind,
                                                KeySignatureView(record).m_bCount});
                                // Returning false ends this stave's walk, so a stave contributes
                                // at most one key to a pass.
                                return false;
                            });
    });
    return keys;
}

// Puts the table's keys into every stave at the stave-relative x; nothing
// when a staff of the system names a part past the table.
void insertTableKeys(ScoreContext* context, const PartKeyTable& keys, int x)
{
    // The arrays are indexed differently: widths by stave, kinds and counts by part. Two staves of
    // one part thus get the same width from the part's single table entry.
    SystemInts widths{};
    SystemInts offsets{};
    SystemInts kinds{};
    SystemInts counts{};
    bool known = true;
    forEachStave(context, [&](int n) {
        const int part = partOfStave(context, n);
        known = known && part >= 0;
        if (part >= 0 && n < kSystemSlots)
            widths[static_cast<std::size_t>(n)] = keys[static_cast<std::size_t>(part)].m_nWidth;
    });
    for (int p = 0; p < kMaxParts; ++p) {
        kinds[static_cast<std::size_t>(p)] = keys[static_cast<std::size_t>(p)].m_nKind;
        counts[static_cast<std::size_t>(p)] = keys[static_cast<std::size_t>(p)].m_nCount;
    }
    // One stave without a usable part cancels the insertion for the whole system, so no stave
    // receives a key the others lack. Stave 0 is selected because x is measured from its left
    // edge.
    if (!known || SelectStave(context, c0, 0) == 0)
        return;
    const SRect& staff = GetStaveHeader(context, c0)->m_rcStaff;
    SetKeySignaturesInSystem(context, {staff.left + x, staff.top}, widths, offsets, kinds, counts);
}

void deleteKeysAt(ScoreContext* context, int x)
{
    if (SelectStave(context, c0, 0) == 0)
        return;
    const SRect& staff = GetStaveHeader(context, c0)->m_rcStaff;
    DeleteKeySignatureInSystem(context, {staff.left + x, staff.top});
}

// Where the system's opening keys go: right of the stave's clef when it is
// one of the first two objects after the stave's begin, else 1.25 h.
int openingKeyX(ScoreContext* context, int h)
{
    if (SelectStave(context, c0, 0) == 0 || FirstObject(context, c0) == nullptr)
        return h * 5 / 4;
    // Two steps are enough to find a clef that another object precedes. Without one, the fallback
    // for h = 40 is x = 50.
    for (int n = 0; n < 2; ++n) {
        const std::uint8_t* object = NextChord(context, c0);
        if (object == nullptr)
            break;
        if (HasTag(object, "clef"))
            return BoxOf(object).right;
    }
    return h * 5 / 4;
}

} // namespace

void UnifySystemKeySignatures(ScoreContext* context, PartKeyTable& keys, bool firstSystemMode)
{
    if (SelectStave(context, c0, 0) == 0)
        return;
    const int h = StaveBeginHeight(context, c0);
    bool first = true;
    // Each pass handles the leftmost key beyond the last one handled, so
    // the walk ends.
    for (int after = -0x8000;;) {
        const std::vector<KeyAt> found = nextKeys(context, after);
        int left = -1;
        for (std::size_t k = 0; k < found.size(); ++k)
            if (left < 0 || found[k].x < found[static_cast<std::size_t>(left)].x)
                left = static_cast<int>(k);
        // Only the first pass asks whether the system opens with a key. With h = 40, a leftmost
        // key at x = 200 lies past 80, so the table's keys are inserted at the opening and the
        // walk resumes beyond 80. The key at 200 is then found by the next pass as an ordinary
        // change.
        if (left < 0 || (first && found[static_cast<std::size_t>(left)].x > 2 * h)) {
            if (!first)
                break;
            // No key opens the system: the table's keys go there.
            first = false;
            insertTableKeys(context, keys, openingKeyX(context, h));
            after = 2 * h;
            continue;
        }
        first = false;
        const KeyAt leftmost = found[static_cast<std::size_t>(left)];
        for (const KeyAt& key : found) {
            // Keys whose boxes overlap the leftmost one horizontally count as the same change,
            // even if their x differs a little. A key further right is left for a later pass.
            if (key.box.right < leftmost.box.left || key.box.left > leftmost.box.right)
                continue;
            const bool topmost = key.stave == 0;
            if (!firstSystemMode && !topmost)
                continue;
            if (SelectStave(context, c0, key.stave) == 0)
                continue;
            const int part = partOfStave(context, key.stave);
            if (part < 0)
                continue;
            // With firstSystemMode each stave updates its own part. Without it only the top stave
            // is heard and its key is written to all parts, so entry 0 can stand for the whole
            // table in the comparison.
            PartKey& entry = keys[static_cast<std::size_t>(firstSystemMode ? part : 0)];
            // An unchanged kind and count leave the entry alone, which keeps its stored width even
            // if this key's box is wider or narrower.
            if (entry.m_nKind == key.kind && entry.m_nCount == key.count)
                continue;
            const PartKey taken{key.kind, key.count, key.box.right - key.box.left, key.x};
            if (firstSystemMode)
                entry = taken;
            else
                keys.fill(taken);
        }
        // The keys are removed and put back even when the table did not change, so that the staves
        // carry the table's keys at one common x. The table must be updated first, because the
        // deletion takes away the records it was read from.
        deleteKeysAt(context, leftmost.x);
        insertTableKeys(context, keys, leftmost.x);
        // Continuing from the right edge keeps the pass from finding its own insertion again: a
        // key at x = 300 ending at 330 makes the next pass look beyond 330.
        after = std::max<int>(leftmost.x, leftmost.box.right);
    }
    if (SelectStave(context, c0, 0) != 0 && !SkipsAlignment(context, false))
        AlignSystemSignatures(context);
}

int UnifyKeySignatures(ScoreContext* context, int firstSystemMode)
{
    if (GetCursorLevel(context, c0) < SL_SCOREPART)
        return -1;
    CursorMark mark{};
    SaveCursor(context, c0, mark);
    if (SelectPage(context, c0, 0) == 0 || SelectSystem(context, c0, 0) == 0) {
        RestoreCursor(context, c0, mark);
        return -1;
    }
    SelectPathOfCursor(context, kWorkCursor, c0);
    PartKeyTable keys{};
    CollectSystemKeys(context, keys);
    // Without firstSystemMode the key of the top stave's part is spread over all parts before any
    // system is touched.
    if (firstSystemMode == 0 && SelectStave(context, c0, 0) != 0) {
        const int part = partOfStave(context, 0);
        if (part >= 0)
            keys.fill(keys[static_cast<std::size_t>(part)]);
    }
    forEachSystemFrom(context, 0, 0, [&] {
        // Parts that have had no key so far pick one up from this system's opening. This must
        // happen before the system is unified, since that replaces its keys.
        if (firstSystemMode != 0)
            CollectSystemKeys(context, keys);
        UnifySystemKeySignatures(context, keys, firstSystemMode != 0);
    });
    RestoreCursor(context, c0, mark);
    return 0;
}

// ---- Time signatures ------------------------------------------------------------------

bool FindStartTimeSignature(ScoreContext* context, UnifiedTime& time)
{
    if (SelectStave(context, c0, 0) == 0)
        return false;
    const int h = StaveBeginHeight(context, c0);
    if (FirstObject(context, c0) == nullptr)
        return false;
    for (std::uint8_t* object = NextObject(context, c0); object != nullptr;
         object = NextObject(context, c0)) {
        const int type = GetObjectType(object);
        const int x = GetObjectX(object);
        // Clefs and key signatures may precede the time signature, so they are passed over up to
        // and including x = 4h. When the search ends without a find, the caller's time is left
        // unchanged.
        if (type == OT_GRCN || type == OT_VRTE || type == OT_TRIL ||
            (type == OT_BARL ? x > h / 2 : x > 4 * h))
            return false;
        if (type == OT_TMSG) {
            time.m_nNumerator = TimeSignatureView(object).m_bNumerator;
            time.m_nDenominator = TimeSignatureView(object).m_bDenominator;
            return true;
        }
    }
    return false;
}

namespace
{

// Removes from cursor 0's stave every time signature whose x lies in
// [from, to]; stops at the first object beyond `to`.
void removeTimeSignatures(ScoreContext* context, int from, int to)
{
    if (FirstObject(context, c0) == nullptr)
        return;
    int offset = NextObjectOffset(context, c0);
    while (const std::uint8_t* record = recordAt(context, offset)) {
        if (HasTag(record, "send"))
            return;
        const int x = GetObjectX(record);
        // A part-tag record does not end the walk whatever its x, so time signatures behind it are
        // still reached.
        if (!IsPartTag(reinterpret_cast<const char*>(record)) && x > to)
            return;
        if (HasTag(record, "tmsg") && x >= from) {
            GoToObject(context, c0, offset);
            DeleteObjectSpace(context, c0, RecordSizeOf(record));
            // The offset is not advanced, because the record after the deleted one now begins
            // there. Two adjacent time signatures are therefore both removed.
            continue;
        }
        offset += IsChordRecord(record)
                      ? GetChordSize(record, GetStaveHeader(context, c0)->m_nUsed - offset)
                      : RecordSizeOf(record);
    }
}

// The first time signature of stave 0 with an x beyond `after`: its offset,
// -1 when none.
int nextTimeSignature(ScoreContext* context, int after)
{
    if (SelectStave(context, c0, 0) == 0)
        return -1;
    int found = -1;
    ForEachStreamRecord(context->m_aCursors[c0].m_pStave, 0, [&](int offset, const std::uint8_t* r) {
        if (HasTag(r, "tmsg") && GetObjectX(r) > after)
            found = offset;
        return found < 0;
    });
    return found;
}

bool insertTime(ScoreContext* context, int x, const UnifiedTime& time)
{
    if (SelectStave(context, c0, 0) == 0)
        return false;
    const SRect& staff = GetStaveHeader(context, c0)->m_rcStaff;
    return InsertTimeSignatureInSystem(context, {staff.left + x, staff.top}, SystemInts{},
                                       time.m_nNumerator, time.m_nDenominator, 0) >= 0;
}

} // namespace

void UnifySystemTimeSignatures(ScoreContext* context, UnifiedTime& time)
{
    forEachStave(context, [&](int) {
        // Time signatures in the opening 4h go from all staves first. The opening is then filled
        // from the carried time alone, not from whatever stood there.
        removeTimeSignatures(context, -0x8000, 4 * StaveBeginHeight(context, c0));
    });
    if (SelectStave(context, c0, 0) == 0)
        return;
    const int h = StaveBeginHeight(context, c0);
    int after = 4 * h;
    // The pending mark is cleared only by a successful insertion, so a failed one is tried again
    // in the next system. The loop below looks beyond 4h and does not meet the sign placed here at
    // h / 2.
    if (time.m_bPending && insertTime(context, h / 2, time))
        time.m_bPending = false;
    // Every time signature of the first stave is put into every stave at its
    // x; each step passes the one it handled, so the walk ends.
    for (int offset = nextTimeSignature(context, after); offset >= 0;
         offset = nextTimeSignature(context, after)) {
        const std::uint8_t* record = recordAt(context, offset);
        const int x = GetObjectX(record);
        // The values and x are copied before the removal below, which deletes the very record they
        // come from.
        time.m_nNumerator = TimeSignatureView(record).m_bNumerator;
        time.m_nDenominator = TimeSignatureView(record).m_bDenominator;
        // One at the system's end announces the next system's time.
        const bool courtesy = offset + 44 >= GetStaveHeader(context, c0)->m_nLastObject;
        // The removal window reaches a little to the right of the top stave's sign, so copies in
        // other staves that stand slightly further right go too.
        const int to = x + 8 * g_nResUnit;
        forEachStave(context, [&](int) { removeTimeSignatures(context, x, to); });
        // The closing sign is taken out of this system and not put back; its values stay in
        // `time`, and the pending mark makes the next system open with them.
        if (courtesy)
            time.m_bPending = true;
        else
            insertTime(context, x, time);
        after = to;
    }
    if (SelectStave(context, c0, 0) != 0 && !SkipsAlignment(context, false))
        AlignSystemSignatures(context);
}

int UnifyTimeSignatures(ScoreContext* context, int /*mode*/)
{
    if (GetCursorLevel(context, c0) < SL_SCOREPART)
        return -1;
    CursorMark mark{};
    SaveCursor(context, c0, mark);
    if (SelectPage(context, c0, 0) == 0 || SelectSystem(context, c0, 0) == 0) {
        RestoreCursor(context, c0, mark);
        return -1;
    }
    SelectPathOfCursor(context, kWorkCursor, c0);
    UnifiedTime time;
    FindStartTimeSignature(context, time);
    // One `time` object passes through all the systems, which is how a sign removed at the end of
    // one reaches the opening of the next.
    forEachSystemFrom(context, 0, 0, [&] { UnifySystemTimeSignatures(context, time); });
    RestoreCursor(context, c0, mark);
    return 0;
}

// ---- Empty measures -------------------------------------------------------------------

namespace
{

struct KeptObject {
    int offset;
    int type;
    SRect box;
};

// A measure with nothing in cursor 0's stave: the page point where its
// whole rest goes, and the page x of the ends of its room.
struct EmptyMeasure {
    SPoint rest;
    int left;
    int right;
};

// The empty measures of cursor 0's stave, left to right.
std::vector<EmptyMeasure> emptyMeasures(ScoreContext* context)
{
    std::vector<EmptyMeasure> found;
    const StaveHeader* header = GetStaveHeader(context, c0);
    const SRect staff = header->m_rcStaff;
    const int h = staff.bottom - staff.top;
    std::vector<KeptObject> kept; // the objects walked, newest last
    for (int offset = 0; offset < header->m_nLastObject;) {
        const std::uint8_t* record = recordAt(context, offset);
        if (record == nullptr)
            break;
        const int type = GetObjectType(record);
        // A part-tag record gets an empty box, so its bytes are not read as coordinates.
        const SRect box = IsPartTag(reinterpret_cast<const char*>(record)) ? SRect{} : BoxOf(record);
        const std::size_t n = kept.size();
        if (type == OT_BARL && n >= 1) {
            const KeptObject& r = kept[n - 1];
            // The object right before the barline decides: a note or rest there means the measure
            // is filled. A clef counts as an opening only directly after a barline, since
            // elsewhere it may follow music.
            const bool opens = r.type == OT_BARL || r.type == OT_KYSG || r.type == OT_TMSG ||
                               (r.type == OT_CLEF && n >= 2 && kept[n - 2].type == OT_BARL);
            bool barlineBefore = false;
            // The measure's start must also be near: a barline among the last five objects or a
            // stave begin among the last four. For stave begin, clef, key, time, barline the stave
            // begin is the fourth object back, so the measure qualifies.
            for (std::size_t k = 1; k <= 5 && k <= n; ++k)
                barlineBefore = barlineBefore || kept[n - k].type == OT_BARL ||
                                (k <= 4 && kept[n - k].type == OT_SBEG);
            if (opens && box.left - r.box.right > h && barlineBefore) {
                // The rest goes left of the middle by an eighth of the room. Room from x = 100 to
                // 260 gives 180 - 20 = 160, to which the staff's left edge is added for a page x.
                const int x = (box.left + r.box.right) / 2 - (box.left - r.box.right) / 8 + staff.left;
                found.push_back({{static_cast<std::int16_t>(x), static_cast<std::int16_t>((staff.top + staff.bottom) / 2)},
                                 r.box.right + staff.left,
                                 box.left + staff.left});
            }
        }
        kept.push_back({offset, type, box});
        // The tests above look back at most five objects, so a short window of six is enough.
        if (kept.size() > 6)
            kept.erase(kept.begin());
        offset += IsChordRecord(record) ? GetChordSize(record, header->m_nUsed - offset)
                                        : RecordSizeOf(record);
    }
    return found;
}

// Byte 10 of a head drawn on the stave below or above its chord's.
constexpr std::uint8_t kDrawnBelow = 0x10;
constexpr std::uint8_t kDrawnAbove = 0x20;

// The page x of the chords of stave `n` of cursor 0's system with a head
// drawn on its neighbouring stave (`drawnOn`: kDrawnBelow or kDrawnAbove);
// none when the stave is not there. Cursor 0 is left on stave n.
std::vector<int> chordsDrawingOnNeighbour(ScoreContext* context, int n, std::uint8_t drawnOn)
{
    std::vector<int> xs;
    if (n < 0 || n >= GetStaveCount(context, c0) || SelectStave(context, c0, n) == 0)
        return xs;
    const StaveHeader* header = GetStaveHeader(context, c0);
    const int left = header->m_rcStaff.left;
    int chordX = 0;
    for (int offset = 0; offset < header->m_nLastObject;) {
        const std::uint8_t* record = recordAt(context, offset);
        // A record without a positive size would keep the offset in place and the loop running
        // forever, so the walk ends there.
        if (record == nullptr || RecordSizeOf(record) <= 0)
            break;
        if (IsChordRecord(record)) {
            const SRect box = BoxOf(record);
            chordX = left + (box.left + box.right) / 2;
        } else if (GetObjectType(record) == OT_NOTE && (NoteView(record).m_bPlacement & drawnOn) != 0 &&
                   (xs.empty() || xs.back() != chordX)) {
            xs.push_back(chordX);
        }
        // Steps by single records rather than whole chord groups, unlike the other walks, because
        // the notes inside a chord have to be seen. They take their x from the chord record met
        // last.
        offset += RecordSizeOf(record);
    }
    return xs;
}

} // namespace

// Runs over the whole score part or from the current system on, handing the point of each empty
// measure to the caller's inserter. Cursor 0 is not restored, so a caller that needs its old place
// must save it.
int InsertEmptyRests(ScoreContext* context, int wholeScorePart, const WholeRestInserter& insert)
{
    const int depth = GetCursorLevel(context, c0);
    if (depth < (wholeScorePart != 0 ? SL_SCOREPART : SL_SYSTEM))
        return -1;
    const int page = wholeScorePart != 0 ? 0 : GetPageIndex(context, c0);
    const int system = wholeScorePart != 0 ? 0 : GetSystemIndex(context, c0);
    if (SelectPage(context, c0, page) == 0 || SelectSystem(context, c0, system) == 0)
        return wholeScorePart != 0 ? 0 : -1;
    SelectPathOfCursor(context, kWorkCursor, c0);
    forEachSystemFrom(context, page, system, [&] {
        forEachStave(context, [&](int n) {
            // Heads the neighbouring staves' chords draw on this stave are
            // notes of its measures.
            std::vector<int> visiting = chordsDrawingOnNeighbour(context, n - 1, kDrawnBelow);
            const std::vector<int> fromBelow = chordsDrawingOnNeighbour(context, n + 1, kDrawnAbove);
            visiting.insert(visiting.end(), fromBelow.begin(), fromBelow.end());
            // Looking at the neighbours has moved cursor 0, so stave n must be selected again
            // before its measures are read.
            if (SelectStave(context, c0, n) == 0)
                return;
            // The list is complete before the first rest goes in and holds page points, not stream
            // offsets, so earlier insertions in this stave do not invalidate its stream positions.
            for (const EmptyMeasure& measure : emptyMeasures(context)) {
                if (std::any_of(visiting.begin(), visiting.end(),
                                [&](int x) { return measure.left <= x && x <= measure.right; }))
                    continue;
                const int result = insert(context, measure.rest);
                // The inserter may leave cursor 0 elsewhere, hence the reselection. A result of -2
                // abandons the remaining measures of this stave only; with other results the loop
                // goes on to the next measure.
                if (SelectStave(context, c0, n) == 0 || result == -2)
                    return;
            }
        });
    });
    return 0;
}
