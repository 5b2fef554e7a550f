// The stem-group records: inserted and removed with every cursor kept on its
// record, their fields, the walk over one group, and whole tuplets.

#include "editops/stem_group_records.h"

#include "store/midi_link.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// The editing cursor's own slot, moved like every other cursor's: each offset
// at or beyond `at` follows the `delta` bytes opened (or removed) there, and
// an offset inside removed bytes falls to `at`.
void shiftOwnSlot(StaveIterSlot& slot, const StaveIterSlot& before, int at, int delta)
{
    // With at = 100 and 20 bytes opened, 90 stays, 100 becomes 120 and 140 becomes 160. With 20
    // bytes removed, 110 falls to 100, 120 becomes 100 and 150 becomes 130. An offset of -1 lies
    // before any position and so stays -1.
    auto shifted = [at, delta](std::int16_t offset) {
        if (offset < at)
            return offset;
        if (delta < 0 && offset < at - delta)
            return static_cast<std::int16_t>(at);
        return static_cast<std::int16_t>(offset + delta);
    };
    // Computed from the saved copy, because the slot itself has been moved by GoToObject and the
    // store in the meantime.
    slot.m_nPrevChord = shifted(before.m_nPrevChord);
    slot.m_nChord = shifted(before.m_nChord);
    slot.m_nStem = shifted(before.m_nStem);
    slot.m_nNote = shifted(before.m_nNote);
    slot.m_nPrevObject = shifted(before.m_nPrevObject);
    slot.m_nObject = shifted(before.m_nObject);
}

// Opens (size > 0) or closes (size < 0) bytes at `at` through the store, which
// moves every other cursor with its records; the caller's own iteration then
// follows the same rule instead of being left at `at`.
std::uint8_t* resizeAt(ScoreContext* context, int cursor, int at, int size)
{
    StaveIterSlot* slot = GetCurrentIterSlot(context, cursor);
    if (slot == nullptr)
        return nullptr;
    // Copied by value: the calls below rewrite the slot the pointer leads to.
    const StaveIterSlot before = *slot;
    // Space is opened or closed only where a record starts; any other offset is refused.
    if (GoToObject(context, cursor, at) != at)
        return nullptr;
    std::uint8_t* opened = size > 0 ? InsertObjectSpace(context, cursor, size)
                                    : DeleteObjectSpace(context, cursor, -size);
    // Fetched again rather than reusing the pointer from before the stream changed size.
    slot = GetCurrentIterSlot(context, cursor);
    // When the store refuses, a delta of 0 simply puts the caller's iteration back where it was.
    shiftOwnSlot(*slot, before, at, opened != nullptr ? size : 0);
    // The slot keeps an address beside its offsets, and this must be rebuilt from the stream's
    // present start.
    slot->m_pObject = GetObjectStream(context, cursor) + slot->m_nObject;
    return opened;
}

std::uint8_t* recordAt(ScoreContext* context, int cursor, int offset)
{
    const StaveHeader* header = GetStaveHeader(context, cursor);
    // The stave-end record at m_nLastObject is excluded, so it can be neither edited nor deleted
    // through this lookup.
    if (header == nullptr || offset < 0 || offset >= header->m_nLastObject)
        return nullptr;
    return GetObjectStream(context, cursor) + offset;
}

bool boxesMeet(const SRect& a, const SRect& b)
{
    // Boxes that merely touch count as meeting: one ending at 50 meets one starting at 50.
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

SRect pageToStave(ScoreContext* context, SRect page)
{
    const SRect* stave = GetStaveRect(context, 0);
    // Sorts the edges, so a rectangle drawn from right to left works too: page x from 340 to 300
    // with the stave at 100 gives 200 to 240. The stave must be selected, which
    // InsertTupletOverRect checks before calling.
    const int left = std::min(page.left, page.right) - stave->left;
    const int right = std::max(page.left, page.right) - stave->left;
    const int top = std::min(page.top, page.bottom) - stave->top;
    const int bottom = std::max(page.top, page.bottom) - stave->top;
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

void refreshMeasureAt(ScoreContext* context, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, offset);
}

// Calls visit(offset, record) for every record of the cursor's stave from
// `from` up to the stave-end record, until visit returns false.
template <typename Visit>
void forEachRecord(ScoreContext* context, int cursor, int from, Visit visit)
{
    const StaveHeader* header = GetStaveHeader(context, cursor);
    if (header == nullptr)
        return;
    const std::uint8_t* stream = GetObjectStream(context, cursor);
    // A record of size 0 ends the walk, which would otherwise never advance. The stream's address
    // is held throughout, so a visitor must not insert or delete; callers gather offsets first and
    // change the stream afterwards. The cursor's iteration is not moved.
    for (int at = std::max(from, 0); at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at))
        if (!visit(at, stream + at))
            return;
}

} // namespace

SRect BeamBoxOfStem(const StemRecord& stem)
{
    SRect box = stem.m_Header.m_rcBox;
    box.right = static_cast<std::int16_t>(box.right + 50);
    // The beam takes the quarter of the stem's height at its free end. A stem from 0 to 80 gives 0
    // to 20 when it points up and 60 to 80 when it points down.
    const int quarter = (box.bottom - box.top) / 4;
    if ((stem.m_bShape & kStemUp) != 0)
        box.bottom = static_cast<std::int16_t>(box.top + quarter);
    else
        box.top = static_cast<std::int16_t>(box.bottom - quarter);
    return box;
}

bool IsStemGroupType(int type)
{
    return type == OT_BEAM || type == OT_BEAM_PART || type == OT_TUPL || type == OT_TUPL_PART;
}

int InsertStemGroupObject(ScoreContext* context, int cursor, int stemOffset, int type,
                          const StemGroupFields& fields)
{
    const std::uint8_t* stem = recordAt(context, cursor, stemOffset);
    if (stem == nullptr || GetObjectType(stem) != OT_STEM || !IsStemGroupType(type))
        return -1;
    // The record goes directly behind its stem, so the stem's own offset still holds afterwards.
    // The walks below rely on this place, since they assign a group record to the last stem they
    // passed.
    const int at = stemOffset + RecordSizeOf(stem);
    std::uint8_t* record = resizeAt(context, cursor, at, g_VovObjTypes[type].m_bSize);
    if (record == nullptr)
        return -1;
    // The type must be stamped before the fields are set, because SetStemGroupFields goes by the
    // type it reads from the record and not by its argument.
    StampObjectType(record, type);
    SetStemGroupFields(context, cursor, at, type, fields);
    // Located anew from its offset; the pointer taken above dates from before the insertion.
    auto* stemRecord = reinterpret_cast<StemRecord*>(GetObjectStream(context, cursor) + stemOffset);
    // Only the start of a beam gets its box here. A tuplet's box comes from InsertTupletOnStems.
    if (type == OT_BEAM)
        reinterpret_cast<VovObject*>(record)->m_rcBox = BeamBoxOfStem(*stemRecord);
    if (type == OT_BEAM || type == OT_BEAM_PART)
        stemRecord->m_bShape |= kStemBeamed;
    return at;
}

int DeleteStemGroupObject(ScoreContext* context, int cursor, int stemOffset, int recordOffset)
{
    const std::uint8_t* record = recordAt(context, cursor, recordOffset);
    // Read before the space is closed, as the record is gone when the stem's flag is decided.
    const int type = GetObjectType(record);
    if (!IsStemGroupType(type) ||
        resizeAt(context, cursor, recordOffset, -RecordSizeOf(record)) == nullptr)
        return 0;
    // Looked up after the removal. The stem lies before its record, so its offset has not changed.
    // Removing a tuplet record leaves the beamed flag alone.
    std::uint8_t* stem = recordAt(context, cursor, stemOffset);
    if ((type == OT_BEAM || type == OT_BEAM_PART) && GetObjectType(stem) == OT_STEM)
        reinterpret_cast<StemRecord*>(stem)->m_bShape &= static_cast<std::uint8_t>(~kStemBeamed);
    return 1;
}

bool SetStemGroupFields(ScoreContext* context, int cursor, int offset, int /*type*/,
                        const StemGroupFields& fields)
{
    std::uint8_t* record = recordAt(context, cursor, offset);
    switch (GetObjectType(record)) {
    case OT_BEAM: {
        BeamRecord& beam = BeamView(record);
        beam.m_nId = static_cast<std::int16_t>(fields.m_nId);
        beam.m_bStems = fields.m_bA;
        // Only the low four bits are replaced, with the value less 3: 3 is stored as 0, 4 as 1 and
        // 5 as 2. The high four bits keep what they held.
        beam.m_bLines =
            static_cast<std::uint8_t>((beam.m_bLines & 0xF0) | ((fields.m_nValue - 3) & 0x0F));
        return true;
    }
    case OT_BEAM_PART:
    case OT_TUPL_PART: {
        // A tuplet's part keeps its id, members and index where a beam's does.
        BeamPartRecord& part = BeamPartView(record);
        part.m_nId = static_cast<std::int16_t>(fields.m_nId);
        part.m_bStems = fields.m_bA;
        part.m_bPart = fields.m_bB;
        return true;
    }
    case OT_TUPL:
        // The ratio is not among these fields; InsertTupletOnStems writes it separately.
        TupletView(record).m_nId = static_cast<std::int16_t>(fields.m_nId);
        TupletView(record).m_bMembers = fields.m_bA;
        return true;
    default:
        return false;
    }
}

int GetStemGroupId(ScoreContext* context, int cursor, int offset)
{
    const std::uint8_t* record = recordAt(context, cursor, offset);
    if (!IsStemGroupType(GetObjectType(record)))
        return -1;
    // The parts of beams and tuplets, and the starts of both, keep their id alike.
    return IsPartRecord(record) ? BeamPartView(record).m_nId : BeamView(record).m_nId;
}

std::vector<StemGroupMember> FindStemGroupRecords(ScoreContext* context, int cursor, int offset,
                                                  int type, int id, int capacity)
{
    std::vector<StemGroupMember> found;
    // Stays -1 until a stem is passed, so a search should start at the stem of the group's first
    // record for every member to know its stem.
    int stem = -1;
    int wanted = type;
    forEachRecord(context, cursor, offset, [&](int at, const std::uint8_t* record) {
        const int kind = GetObjectType(record);
        // A barline ends the search only once something was found, so the start may lie in a later
        // measure than the offset.
        if (kind == OT_STEM)
            stem = at;
        else if (kind == OT_BARL && !found.empty())
            return false;
        else if (kind == wanted && GetStemGroupId(context, cursor, at) == id) {
            found.push_back({stem, at});
            // After the start record only its parts are wanted. This relies on each part type's
            // number being one above that of its start type.
            if (wanted == type)
                wanted = type + 1;
        }
        return static_cast<int>(found.size()) < capacity;
    });
    return found;
}

int DeleteTupletAt(ScoreContext* context, SPoint page)
{
    const SRect* stave = GetStaveRect(context, 0);
    if (GetCursorLevel(context, 0) < SL_STAVE || stave == nullptr)
        return -1;
    // Finds the first tuplet whose box holds the point, edges included, and remembers its id and
    // stem. Its records are then gathered by id from that stem on and deleted.
    const int x = page.x - stave->left;
    const int y = page.y - stave->top;
    int stem = -1;
    int tupletStem = -1;
    int id = 0;
    forEachRecord(context, 0, 0, [&](int at, const std::uint8_t* record) {
        const int kind = GetObjectType(record);
        if (kind == OT_STEM)
            stem = at;
        // A tuplet record with no stem before it is passed over, since the deletion needs the
        // stem's offset.
        if (kind != OT_TUPL || stem < 0)
            return true;
        const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
        if (x < box.left || x > box.right || y < box.top || y > box.bottom)
            return true;
        tupletStem = stem;
        id = GetStemGroupId(context, 0, at);
        return false;
    });
    if (tupletStem < 0)
        return -1;
    const std::vector<StemGroupMember> members =
        FindStemGroupRecords(context, 0, tupletStem, OT_TUPL, id, 128);
    // Deletes from the last to the first, because each removal shifts only what lies behind it and
    // the offsets still to be used stay true.
    for (auto member = members.rbegin(); member != members.rend(); ++member)
        DeleteStemGroupObject(context, 0, member->m_nStem, member->m_nRecord);
    // The first stem lies before everything removed, so its offset is still right for the refresh
    // and as the result.
    refreshMeasureAt(context, tupletStem);
    return tupletStem;
}

namespace
{

// Where an existing tuplet's members lie against the rectangle.
struct TupletSpread {
    int m_nId;
    bool m_bInside = false;
    bool m_bOutside = false;
};

// The first stems of the ordinary chords whose boxes meet the rectangle, up
// to the first barline after the first of them; empty when the rectangle
// would cut an existing tuplet.
std::vector<int> tupletMembersIn(ScoreContext* context, const SRect& rect)
{
    std::vector<TupletSpread> groups;
    std::vector<int> members;
    bool grace = false;
    bool chordTaken = false;
    bool stemInside = false;
    bool barlineAfterMembers = false;
    forEachRecord(context, 0, 0, [&](int at, const std::uint8_t* record) {
        switch (GetObjectType(record)) {
        case OT_VRTE:
        case OT_GRCN:
            // Every new chord, ordinary or grace, clears chordTaken, so an ordinary chord gives at
            // most one member: its first stem that meets the rectangle.
            grace = GetObjectType(record) == OT_GRCN;
            chordTaken = false;
            break;
        case OT_BARL:
            // Barlines before the first member do not count. After one behind it no more members
            // are taken, which keeps the tuplet within one measure.
            barlineAfterMembers = barlineAfterMembers || !members.empty();
            break;
        case OT_STEM: {
            // Updated even when no more members are taken, because the tuplet records that follow
            // are judged by the stem they belong to. Grace stems always count as outside.
            stemInside =
                !grace && boxesMeet(reinterpret_cast<const VovObject*>(record)->m_rcBox, rect);
            if (stemInside && !chordTaken && !barlineAfterMembers)
                members.push_back(at);
            chordTaken = chordTaken || stemInside;
            break;
        }
        case OT_TUPL:
        case OT_TUPL_PART: {
            const int id = GetStemGroupId(context, 0, at);
            // Tuplets are told apart by id, and each is noted as having members inside, outside or
            // both.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [id](const TupletSpread& g) { return g.m_nId == id; });
            if (group == groups.end())
                group = groups.insert(groups.end(), TupletSpread{id});
            (stemInside ? group->m_bInside : group->m_bOutside) = true;
            break;
        }
        default:
            break;
        }
        return true;
    });
    // With a triplet on three stems, a rectangle over the last two marks its id both ways and
    // gives an empty list, whereas one over all three or none passes.
    const bool cut = std::any_of(groups.begin(), groups.end(),
                                 [](const TupletSpread& g) { return g.m_bInside && g.m_bOutside; });
    return cut ? std::vector<int>{} : members;
}

// Takes back the parts of a tuplet whose insertion failed half-way.
void removeTupletParts(ScoreContext* context, int id)
{
    // Looks for parts alone, over the whole stave: the start record is inserted last, so after a
    // failure there is none, and FindStemGroupRecords would wait for it in vain.
    std::vector<StemGroupMember> parts;
    int stem = -1;
    forEachRecord(context, 0, 0, [&](int at, const std::uint8_t* record) {
        if (GetObjectType(record) == OT_STEM)
            stem = at;
        else if (GetObjectType(record) == OT_TUPL_PART && GetStemGroupId(context, 0, at) == id)
            parts.push_back({stem, at});
        return true;
    });
    // Back to front, so that the gathered offsets stay true.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        DeleteStemGroupObject(context, 0, part->m_nStem, part->m_nRecord);
}

} // namespace

int InsertTupletOverRect(ScoreContext* context, SRect page, int ratioA, int ratioB)
{
    if (GetCursorLevel(context, 0) < SL_STAVE || GetStaveRect(context, 0) == nullptr)
        return -1;
    const SRect rect = pageToStave(context, page);
    // The same stave-relative rectangle both picks the members and becomes the new tuplet's box.
    // An empty pick is turned down by the call.
    return InsertTupletOnStems(context, tupletMembersIn(context, rect), rect, ratioA, ratioB);
}

int InsertTupletOnStems(ScoreContext* context, const std::vector<int>& stems, SRect box, int ratioA,
                        int ratioB)
{
    // The stems must be offsets of stem records in rising order, since the insertion runs
    // backwards through them, and the box must already be stave-relative.
    if (stems.empty() || stems.size() > kMaxTupletMembers ||
        GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const int id = NewObjectId();
    // An id of 0 is taken as failure, before any record is inserted.
    if (id == 0)
        return -1;
    const auto count = static_cast<std::uint8_t>(stems.size());
    const std::uint8_t ratio[2] = {static_cast<std::uint8_t>(ratioA),
                                   static_cast<std::uint8_t>(ratioB)};
    // From the last member back, so that the members' offsets stay true.
    for (std::size_t n = stems.size(); n-- > 1;) {
        // Three stems get part 2, then part 1, and the start record below goes to the first stem
        // with index 0. Each carries the same id and count. The trailing 3 has no effect here, as
        // that value is read only for beams.
        const int part = InsertStemGroupObject(context, 0, stems[n], OT_TUPL_PART,
                                               {id, count, static_cast<std::uint8_t>(n), 3});
        if (part < 0) {
            // Takes out the parts already inserted behind this stem, so a failure leaves no
            // incomplete tuplet in the stave.
            removeTupletParts(context, id);
            return -1;
        }
        // The insertion returns an offset, so the address is worked out from the stream as it lies
        // after it.
        auto* record = reinterpret_cast<TupletPartRecord*>(GetObjectStream(context, 0) + part);
        std::memcpy(record->m_abRatio, ratio, 2);
    }
    const int tuplet = InsertStemGroupObject(context, 0, stems.front(), OT_TUPL, {id, count, 0, 3});
    if (tuplet < 0) {
        removeTupletParts(context, id);
        return -1;
    }
    auto* record = reinterpret_cast<TupletRecord*>(GetObjectStream(context, 0) + tuplet);
    // This box is where DeleteTupletAt later looks for the tuplet; the parts get none.
    record->m_Header.m_rcBox = box;
    std::memcpy(record->m_abRatio, ratio, 2);
    // One refresh at the end, when all members and the ratio are in place.
    refreshMeasureAt(context, tuplet);
    return tuplet;
}
