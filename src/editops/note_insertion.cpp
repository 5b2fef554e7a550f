// Stems, heads, multi-measure rests and tie records put into staves.

#include "editops/note_insertion.h"

#include "editops/chord_join.h"
#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "editops/cross_staff_counts.h"
#include "editops/head_placement.h"
#include "editops/measure_numbers.h"
#include "editops/note_voices.h"
#include "editops/selected_stave.h"
#include "editops/stave_walks.h"
#include "editops/stem_group_records.h"
#include "editops/stem_insert_pos.h"
#include "store/beam_groups.h"
#include "store/chord_group.h"
#include "store/chord_lyrics.h"
#include "store/midi_link.h"
#include "store/note_hit_test.h"
#include "store/note_values.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/srect.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int kEntryVelocity = 85;
constexpr int kEntryStemHalfWidth = 4;
constexpr int kEntryMostHeads = 8;
constexpr std::uint8_t kEntryPlaceByPoint = 0x80;
constexpr std::uint8_t kEntryMeasureRest = 0x80;
constexpr std::uint8_t kEntrySoundOnInsert = 0x01;
constexpr std::uint8_t kEntryCrossBelow = 0x10;
constexpr std::uint8_t kEntryCrossAbove = 0x20;
// The longest note value drawn with a stem line (the half note): a whole
// note keeps its stem's direction bits but goes neither way.
constexpr int kEntryLongestStemmedValue = 3;
// A rest beside a chord's heads stands clear of them by at least this many
// staff positions (a space) to be the voice on their other side.
constexpr int kEntryRestHeadClearance = 2;
// A note head is this many sixteenths of the staff's height wide (1.25
// spaces); a rest's point further than that right of an up-stem chord's
// left edge lies past its stem line.
constexpr int kEntryHeadWidthSixteenths = 5;
// The staff's height counted in sixteenths.
constexpr int kEntryStaffSixteenths = 16;

bool entryHasStemLine(int value)
{
    return EffectiveNoteCode(value) >= kEntryLongestStemmedValue;
}

// Calls visit(group, size) for each stem group of the chord at `chord`
// (`group` its stem record, `size` the group's bytes) until visit returns
// false. False when the chord cannot be read or a group is cut off.
template <typename Visit> bool forEachChordStem(const SelectedStave& s, int chord, Visit visit)
{
    const std::uint8_t* record = s.RecordAt(chord);
    if (record == nullptr)
        return false;
    const int available = s.Available(chord);
    const int end = GetChordSize(record, available);
    for (int at = ChordStemsStart(record, available); at > 0 && at < end;) {
        const int size = StemGroupSize(record + at, available - at);
        if (size <= 0)
            return false;
        if (!visit(record + at, size))
            return true;
        at += size;
    }
    return true;
}

// Whether a stem of note value `value` with direction bits `flags` (0x04
// down, 0x08 up) goes the other way than every stem of the chord at
// `chord`: another voice there. A whole note is no voice a stem goes the
// other way from, nor one that goes the other way itself.
bool entryIsOtherVoice(const SelectedStave& s, int chord, int value, std::uint8_t flags)
{
    const std::uint8_t direction = flags & (kStemDown | kStemUp);
    if (!entryHasStemLine(value) || (direction != kStemDown && direction != kStemUp))
        return false;
    if (s.RecordAt(chord) == nullptr)
        return false;
    // A stem group cut off ends the walk with the stems before it.
    bool other = true;
    forEachChordStem(s, chord, [&](const std::uint8_t* group, int) {
        const StemRecord& stem = StemView(group);
        other = (stem.m_bShape & direction) == 0 && entryHasStemLine(stem.m_bValue);
        return other;
    });
    return other;
}

// The heads of the chord at `chord` whose stems all draw a line going one
// way: that way (0 when none, or when they go both ways or one is a whole
// note) and the highest and lowest staff positions of the heads on the
// chord's own stave.
struct EntryHeadsOneWay {
    std::uint8_t m_bDirection = 0;
    int m_nHighest = -1;
    int m_nLowest = -1;
};

EntryHeadsOneWay entryHeadsOneWay(const SelectedStave& s, int chord)
{
    EntryHeadsOneWay heads;
    bool oneWay = true;
    const bool whole = forEachChordStem(s, chord, [&](const std::uint8_t* group, int size) {
        const StemRecord& stem = StemView(group);
        const std::uint8_t way = stem.m_bShape & (kStemDown | kStemUp);
        if (!entryHasStemLine(stem.m_bValue) || (way != kStemDown && way != kStemUp) ||
            (heads.m_bDirection != 0 && way != heads.m_bDirection)) {
            oneWay = false;
            return false;
        }
        heads.m_bDirection = way;
        for (int n = RecordSizeOf(group); n > 0 && n < size; n += RecordSizeOf(group + n)) {
            const std::uint8_t* note = group + n;
            if (GetObjectType(note) != OT_NOTE ||
                (NoteView(note).m_bPlacement & (kEntryCrossBelow | kEntryCrossAbove)) != 0)
                continue;
            const int p = NoteView(note).m_bPosition;
            heads.m_nHighest = heads.m_nHighest < 0 ? p : std::max(heads.m_nHighest, p);
            heads.m_nLowest = heads.m_nLowest < 0 ? p : std::min(heads.m_nLowest, p);
        }
        return true;
    });
    if (!whole || !oneWay || heads.m_nHighest < 0)
        return {};
    return heads;
}

// Whether a rest at staff position `position` stands as another voice of
// the chord at `chord`: every stem there has a stem line going one way and
// the rest lies clear of the chord's heads on the other side (above heads
// whose stems go down, below heads whose stems go up), as a sixteenth rest
// of the upper voice stands over the lower voice's quarter.
bool entryRestIsOtherVoice(const SelectedStave& s, int chord, int position)
{
    const EntryHeadsOneWay heads = entryHeadsOneWay(s, chord);
    if (heads.m_bDirection == 0)
        return false;
    return heads.m_bDirection == kStemDown ? position >= heads.m_nHighest + kEntryRestHeadClearance
                                           : position <= heads.m_nLowest - kEntryRestHeadClearance;
}

// Whether the chord at `chord` holds rests only and `point` lies above or
// below each rest's box: two voices' rests at one time stand one over the
// other (the upper voice's quarter rest in the staff, the lower voice's
// under it), so the rest is the other voice there. A point inside a rest's
// box is another reading of that rest.
bool entryRestBesideRests(const SelectedStave& s, int chord, SPoint point)
{
    int rests = 0;
    bool beside = true;
    const bool whole = forEachChordStem(s, chord, [&](const std::uint8_t* group, int size) {
        for (int n = RecordSizeOf(group); n > 0 && n < size; n += RecordSizeOf(group + n))
            if (GetObjectType(group + n) == OT_NOTE)
                beside = false;
        const SRect& box = StemView(group).m_Header.m_rcBox;
        if (point.y >= box.top && point.y < box.bottom)
            beside = false;
        if (!beside)
            return false;
        ++rests;
        return true;
    });
    return whole && beside && rests > 0;
}

// Whether a rest at `point` (staff position `position`) stands right after
// the chord at `chord` rather than at it: the chord's stems all go up, the
// rest lies clear above its heads (on the stems' side) and more than a
// head's width right of the chord's left edge, past the stem line that
// stands at the right of the first head column. No rest of any voice is
// engraved there over up-stem heads; the chord's box reaches it only
// through a head right of the stem (a second), so the rest follows the
// chord in its own voice, as the rest after a run ending in a second does.
bool entryRestStandsAfter(const SelectedStave& s, int chord, int position, SPoint point)
{
    const EntryHeadsOneWay heads = entryHeadsOneWay(s, chord);
    const std::uint8_t* record = s.RecordAt(chord);
    if (heads.m_bDirection != kStemUp || record == nullptr ||
        position < heads.m_nHighest + kEntryRestHeadClearance)
        return false;
    const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
    return kEntryStaffSixteenths * (point.x - box.left) > kEntryHeadWidthSixteenths * s.Height();
}

SRect entryPointRect(SPoint point)
{
    const auto x = static_cast<std::int16_t>(point.x);
    const auto y = static_cast<std::int16_t>(point.y);
    return {x, y, x, y};
}

bool entryToneOn(ScoreContext* context)
{
    const IScoreHost* host = FindScoreHostOfContext(context);
    return host != nullptr && host->IsInsertToneOn();
}

void refreshEntryMeasure(ScoreContext* context, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, offset);
}

StemRecord* entryStem(ScoreContext* context, int offset)
{
    return reinterpret_cast<StemRecord*>(GetObjectStream(context, 0) + offset);
}

// The chord-level record before the one at `offset`; -1 when none. The walk
// goes on from `known` when that is a chord before `offset`: a chord record
// stands only at chord level, so the walk from the start passes it, and from
// its first step on the cursor holds what that walk leaves.
int chordLevelBeforeEntry(ScoreContext* context, int offset, int known)
{
    int previous = -1;
    FirstObject(context, 0);
    int at = 0;
    if (known > 0 && known < offset && HasTag(GetObjectStream(context, 0) + known, "vrte")) {
        SetStaveIterator(context, 0, 0, known, 0, 0, 0, known);
        const int next = NextChordOffset(context, 0);
        if (next >= 0) {
            previous = known;
            at = next;
        } else {
            FirstObject(context, 0);
        }
    }
    for (; at >= 0 && at < offset; at = NextChordOffset(context, 0))
        previous = at;
    return previous;
}

// Takes out what an insertion added before it failed: the chord it made, or
// the stem group it added with the chord's count put back. Every chord
// keeps at least one stem.
void takeBackEntry(ScoreContext* context, int chord, bool newChord, int stem)
{
    SelectedStave s;
    if (!s.Open(context, 0))
        return;
    if (newChord) {
        GoToObject(context, 0, chord);
        DeleteObjectSpace(context, 0, GetChordSize(s.RecordAt(chord), s.Available(chord)));
        return;
    }
    if (stem < 0 || !s.Is(stem, "stem"))
        return;
    GoToObject(context, 0, stem);
    DeleteObjectSpace(context, 0, StemGroupSize(s.RecordAt(stem), s.Available(stem)));
    --GetObjectStream(context, 0)[chord + 16];
}

// The beam records of a new beamed stem (current moves past the stem): a
// continuation joined to the group before it when the stem has beams only
// toward the previous stem and links, else a beam starting a group, joined
// to the one after it when the stem links. False when a record could not go
// in.
bool beamEntryStem(ScoreContext* context, int stem, const NoteEntry& entry, SPoint point)
{
    const bool backward = entry.m_bBeamLink && (entry.m_bBeams & 0xF0) != 0 &&
                          (entry.m_bBeams & 0x0F) == 0;
    StemGroupFields fields;
    fields.m_nId = NewObjectId();
    const int record =
        InsertStemGroupObject(context, 0, stem, backward ? OT_BEAM_PART : OT_BEAM, fields);
    if (record < 0)
        return false;
    if (!entry.m_bBeamLink || !entry.m_bNote)
        return true;
    SRect& box = entryStem(context, stem)->m_Header.m_rcBox;
    box.top = box.bottom = point.y;
    if (backward)
        ExtendBeamBackward(context, 0, record, stem, true);
    else
        ExtendBeamForward(context, 0, record, stem, true);
    return true;
}

// A head under the slot's stem at the place for its effective position
// (`position` stored with the cross-stave bits of `placement`), counted in
// the stem. False when the stem holds that position or the stave is full.
bool addEntryHead(ScoreContext* context, int chord, int stem, int effective, int position,
             std::uint8_t placement)
{
    SetChordStemNote(context, 0, chord, stem, 0);
    if (SeekNoteInsertPos(context, 0, effective) <= 0)
        return false;
    std::uint8_t* note = NewObject(context, 0, g_VovObjTypes[OT_NOTE].m_bSize, OT_NOTE);
    if (note == nullptr)
        return false;
    NoteView(note).m_bPosition = static_cast<std::uint8_t>(position);
    NoteView(note).m_bPlacement = placement;
    NoteView(note).m_bVelocityCopy = kEntryVelocity;
    NoteView(note).m_bVelocity = kEntryVelocity;
    if (entryToneOn(context))
        NoteView(note).m_bSoundOnInsert |= kEntrySoundOnInsert;
    GetObjectStream(context, 0)[stem + 18] += 0x10;
    return true;
}

void placeEntryHeads(ScoreContext* context, int chord, int stem)
{
    SetChordStemNote(context, 0, chord, stem, 0);
    PlaceNoteHeads(context, 0);
}

void layoutEntryChord(ScoreContext* context, int chord)
{
    if (IScoreHost* host = FindScoreHostOfContext(context))
        host->LayoutNoteColumn(chord, 1, 0, 0);
}

} // namespace

int InsertNoteAt(ScoreContext* context, SPoint page, const NoteEntry& entry)
{
    const SRect* system = GetSystemRect(context, 0);
    if (system == nullptr || page.x < system->left || page.x >= system->right)
        return kInsertRefused;
    if ((entry.m_bValue & kEntryMeasureRest) != 0)
        return InsertMeasureRestAt(context, page, entry.m_bValue, entry.m_bDots);
    if (CheckNoMeasureRestAt(context, page) < 0 || CheckNoMeasureRepeatAt(context, page) < 0)
        return kInsertRefused;
    SelectedStave s;
    const SRect* staff = GetStaveRect(context, 0);
    if (staff == nullptr || !s.Open(context, 0))
        return kInsertRefused;
    const SPoint point{static_cast<std::int16_t>(page.x - staff->left),
                       static_cast<std::int16_t>(page.y - staff->top)};

    // The chord spanning x nearest to it, else the record at or right of x.
    const std::uint8_t* found = SeekChordNearX(context, 0, point.x);
    if (!HasTag(found, "vrte"))
        found = SeekObjectAtX(context, 0, point.x);
    if (found == nullptr || GetObjectType(found) < 0)
        return kInsertRefused;
    const int candidate = GetObjectOffset(context, 0);
    const int previous = chordLevelBeforeEntry(context, candidate, entry.m_nChordBefore);

    const SRect pointBox = JoinPointBox(page, *staff);

    int chord = candidate;
    ChordJoin join = JudgeChordJoin(context, 0, chord, pointBox, true);
    const std::uint8_t* before = s.RecordAt(previous);
    if (join == ChordJoin::Beside && before != nullptr &&
        reinterpret_cast<const VovObject*>(before)->m_rcBox.right >= point.x) {
        chord = previous;
        join = JudgeChordJoin(context, 0, chord, pointBox, true);
    }
    if (join == ChordJoin::Refused)
        return kInsertRefused;
    if (join == ChordJoin::Full)
        return kInsertChordFull;
    bool newChord = join == ChordJoin::Beside;
    if (!newChord && entry.m_bOtherVoiceOnly && !entry.m_bNote) {
        const int position = StaffPositionAt(context, 0, point);
        if (entryRestStandsAfter(s, chord, position, point))
            newChord = true;
        else if (!entryRestIsOtherVoice(s, chord, position) && !entryRestBesideRests(s, chord, point))
            return kInsertRefused;
    }
    if (!newChord && entry.m_bOtherVoiceOnly && entry.m_bNote &&
        !entryIsOtherVoice(s, chord, entry.m_bValue, entry.m_bFlags))
        return kInsertRefused;
    if (newChord) {
        if (InsertObjectAtX(context, 0, point.x, g_VovObjTypes[OT_VRTE].m_bSize, OT_VRTE) ==
            nullptr)
            return kInsertRefused;
        chord = GetObjectOffset(context, 0);
    }

    GoToObject(context, 0, chord);
    SetChordStemNote(context, 0, chord, 0, 0);
    int stem = (entry.m_bPlacement & kEntryPlaceByPoint) == 0 ? SeekStemAppendPos(context, 0) : -1;
    if (stem < 0)
        stem = SeekStemInsertPos(context, 0, point, entry.m_bFlags, entry.m_bNote ? 1 : 0);
    if (stem < 0 ||
        NewObject(context, 0, g_VovObjTypes[OT_STEM].m_bSize, OT_STEM) == nullptr) {
        takeBackEntry(context, chord, newChord, -1);
        return kInsertRefused;
    }
    ++GetObjectStream(context, 0)[chord + 16];
    {
        StemRecord* record = entryStem(context, stem);
        record->m_bValue = entry.m_bValue;
        record->m_bDots = entry.m_bDots;
        record->m_bShape = static_cast<std::uint8_t>(entry.m_bFlags & 0x0F);
        if ((entry.m_bFlags & kStemBeamed) != 0)
            record->m_bBeams = entry.m_bBeams;
        SetSRect(record->m_Header.m_rcBox, point.x - kEntryStemHalfWidth, point.y - kEntryStemHalfWidth,
                 point.x + kEntryStemHalfWidth, point.y + kEntryStemHalfWidth);
    }
    if ((entry.m_bFlags & kStemBeamed) != 0 && !beamEntryStem(context, stem, entry, point)) {
        takeBackEntry(context, chord, newChord, stem);
        return kInsertRefused;
    }
    if (entry.m_bNote) {
        const int position = StaffPositionAt(context, 0, point);
        if (!addEntryHead(context, chord, stem, position, position, 0)) {
            takeBackEntry(context, chord, newChord, stem);
            return kInsertRefused;
        }
        placeEntryHeads(context, chord, stem);
    }
    // Counted once, under the voice a beam partner gave it or voice 0.
    StemRecord* record = entryStem(context, stem);
    SetNoteVoice(GetStaveHeader(context, 0), record, record->m_bVoice);
    record->m_Header.m_bFlags |= kObjNoteEdited;
    SetChordStemNote(context, 0, chord, stem, 0);
    LayoutContextLyrics(context, 0);
    layoutEntryChord(context, chord);
    refreshEntryMeasure(context, chord);
    // The layout walks the stave with cursor 0; the caller still finds the
    // new stem current.
    SetChordStemNote(context, 0, chord, stem, 0);
    return chord;
}

namespace
{

// Where a measure rest goes in one stave: the measure's left end (raised
// over the signs before it) and its right end; false when the measure holds
// anything a rest cannot stand beside.
bool measureRestRoom(ScoreContext* context, int x, int& left, int& right)
{
    SelectedStave s;
    if (!s.Open(context, 0) || SeekObjectAtX(context, 0, x) == nullptr)
        return false;
    const int at = GetObjectOffset(context, 0);
    std::vector<int> records;
    for (int offset = 0; offset <= s.Last();) {
        const std::uint8_t* record = s.RecordAt(offset);
        if (record == nullptr)
            break;
        records.push_back(offset);
        offset += GetObjectLength(record);
    }
    const auto from = std::find(records.begin(), records.end(), at);
    if (from == records.end())
        return false;
    const auto boxOf = [&](int offset) {
        return reinterpret_cast<const VovObject*>(s.RecordAt(offset))->m_rcBox;
    };
    const auto isMarking = [](int type) { return type >= OT_TRIL && type <= OT_REPT_END; };
    right = -1;
    for (auto it = from; it != records.end() && right < 0; ++it) {
        const int type = GetObjectType(s.RecordAt(*it));
        if (type == OT_BARL)
            right = boxOf(*it).left;
        else if (type == OT_SEND)
            right = s.Header().m_rcStaff.right - s.Header().m_rcStaff.left - 2;
        else if (!isMarking(type) && type != OT_TEXT)
            return false;
    }
    left = 1;
    for (auto it = from; it != records.begin();) {
        --it;
        const std::uint8_t* record = s.RecordAt(*it);
        const int type = GetObjectType(record);
        if (type == OT_BARL) {
            left = std::max(left, static_cast<int>(boxOf(*it).right));
            break;
        }
        if (type == OT_CLEF || type == OT_KYSG || type == OT_TMSG)
            left = std::max(left, static_cast<int>(boxOf(*it).right));
        else if (type != OT_SBEG && type != OT_DYNS && type != OT_TEMP && type != OT_TEXT &&
                 !isMarking(type))
            return false;
    }
    return true;
}

// A one-stem rest chord whose stem's word 16 is the code, at stave x; its
// offset, -1 when the stave cannot hold it.
int insertRestChord(ScoreContext* context, int x, int code, int shift)
{
    if (InsertObjectAtX(context, 0, x, g_VovObjTypes[OT_VRTE].m_bSize, OT_VRTE) == nullptr)
        return -1;
    const int chord = GetObjectOffset(context, 0);
    SRect& chordBox = reinterpret_cast<VovObject*>(GetObjectStream(context, 0) + chord)->m_rcBox;
    chordBox.left = chordBox.right = static_cast<std::int16_t>(x - shift);
    const int stem = chord + g_VovObjTypes[OT_VRTE].m_bSize;
    GoToObject(context, 0, stem);
    if (NewObject(context, 0, g_VovObjTypes[OT_STEM].m_bSize, OT_STEM) == nullptr) {
        GoToObject(context, 0, chord);
        DeleteObjectSpace(context, 0, g_VovObjTypes[OT_VRTE].m_bSize);
        return -1;
    }
    std::uint8_t* stream = GetObjectStream(context, 0);
    StemRecord* record = entryStem(context, stem);
    record->m_bValue = static_cast<std::uint8_t>(code & 0xFF);
    record->m_bDots = static_cast<std::uint8_t>((code >> 8) & 0xFF);
    record->m_Header.m_rcBox = reinterpret_cast<VovObject*>(stream + chord)->m_rcBox;
    SetNoteVoice(GetStaveHeader(context, 0), record, 0);
    ++ChordView(stream + chord).m_bStems;
    return chord;
}

// Takes a rest chord made by insertRestChord out again, with its count.
void removeRestChord(ScoreContext* context, int chord)
{
    SelectedStave s;
    if (!s.Open(context, 0) || !s.Is(chord, "vrte"))
        return;
    if (s.Header().m_anVoiceStems[0] > 0)
        --s.Header().m_anVoiceStems[0];
    GoToObject(context, 0, chord);
    DeleteObjectSpace(context, 0, GetChordSize(s.RecordAt(chord), s.Available(chord)));
    refreshEntryMeasure(context, -chord);
}

} // namespace

int InsertMeasureRestAt(ScoreContext* context, SPoint page, int restCode, int byte)
{
    const SRect* staff = GetStaveRect(context, 0);
    if (staff == nullptr)
        return kInsertRefused;
    const int x = page.x - staff->left;
    const int staves = GetStaveCount(context, 0);
    int left = 0;
    int right = 0;
    for (int i = 0; i < staves; ++i) {
        int staveLeft = 0;
        if (SelectStave(context, 0, i) == 0 || !measureRestRoom(context, x, staveLeft, right)) {
            SelectStave(context, 0, 0);
            return kInsertRefused;
        }
        left = std::max(left, staveLeft);
    }
    const int middle = (left + right) / 2;
    std::vector<int> chords;
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        const int chord = insertRestChord(context, middle, restCode, byte & 0xFF);
        if (chord < 0) {
            // A stave that is full after all: the system keeps no rest.
            for (int j = 0; j < i; ++j) {
                SelectStave(context, 0, j);
                removeRestChord(context, chords[static_cast<std::size_t>(j)]);
            }
            SelectStave(context, 0, 0);
            return kInsertRefused;
        }
        chords.push_back(chord);
        layoutEntryChord(context, chord);
        SetChordStemNote(context, 0, chord, 0, 0);
        EnterChord(context, 0, kStepFirst);
        refreshEntryMeasure(context, chord);
    }
    SelectStave(context, 0, 0);
    RenumberMeasures(context, GetScorePartIndex(context, 0));
    return chords.empty() ? kInsertRefused : chords.front();
}

int AddNoteToChordAt(ScoreContext* context, SPoint page, int valueFilter)
{
    const int stem = FindChordStemAt(context, page, valueFilter);
    SelectedStave s;
    const SRect* staff = GetStaveRect(context, 0);
    if (stem <= 0 || staff == nullptr || !s.Open(context, 0) || !s.Is(stem, "stem"))
        return kInsertRefused;
    const int chord = s.Slot().m_nChord;
    const StemRecord* record = entryStem(context, stem);
    const int heads = StemNoteCount(*record);
    if (heads >= kEntryMostHeads)
        return kInsertRefused;
    if (valueFilter != 0 && (record->m_bValue != valueFilter || heads == 0))
        return kInsertRefused;
    // The head is measured in the neighbouring stave when the point lies
    // there; its place in the stem follows its effective position.
    std::int16_t cross = 0;
    const int position = StaffPositionWithCrossAt(context, page, cross);
    const std::uint8_t placement = cross == 16   ? kEntryCrossBelow
                                   : cross == 32 ? kEntryCrossAbove
                                                 : 0;
    const int effective = position + (cross == 32 ? 64 : cross == 16 ? -64 : 0);
    const int height = s.Height();
    if (!addEntryHead(context, chord, stem, effective, position, placement))
        return kInsertRefused;
    AdjustCrossStaffCount(context, 0, 0, placement);
    // The head may have grown the stave's block, which holds its rectangle.
    staff = GetStaveRect(context, 0);

    const SPoint point{static_cast<std::int16_t>(page.x - staff->left),
                       static_cast<std::int16_t>(page.y - staff->top)};
    const int half = (height + 4) / 8;
    SRect square = entryPointRect(point);
    OffsetSRect(square, staff->left, staff->top);
    InflateSRectClipped(square, half, half);
    OffsetSRect(square, -staff->left, -staff->top);
    SRect& stemBox = entryStem(context, stem)->m_Header.m_rcBox;
    UnionSRect(stemBox, stemBox, square);
    SRect& chordBox = reinterpret_cast<VovObject*>(GetObjectStream(context, 0) + chord)->m_rcBox;
    UnionSRect(chordBox, chordBox, stemBox);
    placeEntryHeads(context, chord, stem);
    refreshEntryMeasure(context, chord);
    return chord;
}

namespace
{

// Opens a zeroed record of the type after the note at `note` and the tie
// records following it, in cursor 0's stave; its offset or -1.
int insertRecordAfterNote(ScoreContext* context, int note, int size, int type)
{
    SelectedStave s;
    if (!s.Open(context, 0) || !s.Is(note, "not~") || type < 0 || type >= OT_COUNT)
        return -1;
    int at = note + s.RecordAt(note)[4];
    while (s.Is(at, "tieb") || s.Is(at, "tie-"))
        at += s.RecordAt(at)[4];
    GoToObject(context, 0, at);
    if (NewObject(context, 0, size, type) == nullptr)
        return -1;
    return at;
}

} // namespace

int InsertTieAfterNoteAt(ScoreContext* context, SPoint page, int size, int type)
{
    if (context == nullptr || GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    const int note = HitTestNote(context, 0, page.x, page.y);
    return note < 0 ? -1 : insertRecordAfterNote(context, note, size, type);
}

int InsertTieAfterNote(ScoreContext* context, int noteOffset, int size, int type)
{
    if (context == nullptr || GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    return insertRecordAfterNote(context, noteOffset, size, type);
}
