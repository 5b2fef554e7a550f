// Grace stems added to grace chords.

#include "editops/grace_notes.h"

#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "editops/head_placement.h"
#include "editops/note_voices.h"
#include "editops/stave_walks.h"
#include "editops/stem_group_records.h"
#include "editops/stem_insert_pos.h"
#include "store/midi_link.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/srect.h"

namespace
{

// Adds one grace stem on cursor 0's stave, making a grace chord for it first when the point
// catches none. The records go in as chord, stem, beam group and head, and the chord or stem has
// to be made current before the next part is placed. The byte count of what has gone in is kept
// along the way, so that a failure at a later step can be undone in one deletion. Voice, edit flag
// and MIDI follow once the records are complete.
constexpr int kGraceHeadVelocity = 85;
constexpr int kStemHalfBox = 4;

// The chord-level record at or right of the stave x, and the one before it
// (-1 when none); false when the first such record of a type below 16 is no
// chord.
bool chordsAtX(ScoreContext* context, int x, int& found, int& before)
{
    std::uint8_t* object = SeekObjectAtX(context, 0, x);
    // Records of type 16 and up do not decide the place, so they are passed over until a lower
    // type or the end of the stave.
    while (object != nullptr && GetObjectType(object) >= 16)
        object = NextChord(context, 0);
    if (object == nullptr)
        return false;
    const int type = GetObjectType(object);
    if (type != OT_VRTE && type != OT_GRCN)
        return false;
    found = GetObjectOffset(context, 0);
    before = -1;
    const std::uint8_t* stream = GetObjectStream(context, 0);
    // Record lengths lead forward only, so the record before is found by walking from the start of
    // the stream; a record found at offset 0 has none.
    for (int at = 0; at < found;) {
        const int length = GetObjectLength(stream + at);
        if (length <= 0)
            break;
        before = at;
        at += length;
    }
    return true;
}

// A grace chord at the offset whose box, reaching from 2h above the stave
// to 3h below it, holds the stave point.
bool catches(ScoreContext* context, int offset, SPoint point, int height)
{
    if (offset < 0)
        return false;
    const std::uint8_t* record = GetObjectStream(context, 0) + offset;
    if (GetObjectType(record) != OT_GRCN)
        return false;
    // The box is a copy, so the chord's own box stays as it is. Left and right are kept; with a
    // stave height of 32 the copy reaches from -64 to 96.
    SRect box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
    box.top = static_cast<std::int16_t>(-2 * height);
    box.bottom = static_cast<std::int16_t>(3 * height);
    return PtInSRect(box, point);
}

// Takes out the bytes this insertion added: the whole new chord, or the new
// stem's group with the chord's count put back.
void takeBack(ScoreContext* context, int chord, bool newChord, int stem, int bytes)
{
    if (newChord) {
        GoToObject(context, 0, chord);
        DeleteObjectSpace(context, 0, g_VovObjTypes[OT_GRCN].m_bSize + bytes);
        return;
    }
    // With 0 bytes no stem went in, so the chord's count was not raised and must not be lowered.
    if (bytes > 0) {
        GoToObject(context, 0, stem);
        DeleteObjectSpace(context, 0, bytes);
        --GetObjectStream(context, 0)[chord + 16];
    }
}

} // namespace

int InsertGraceNoteAt(ScoreContext* context, SPoint page, const GraceStem& grace, bool withHead)
{
    const SRect* rect = GetStaveRect(context, 0);
    if (GetCursorLevel(context, 0) < SL_STAVE || rect == nullptr)
        return -1;
    const int height = rect->bottom - rect->top;
    const SPoint point{static_cast<std::int16_t>(page.x - rect->left),
                       static_cast<std::int16_t>(page.y - rect->top)};
    int found = -1;
    int before = -1;
    if (!chordsAtX(context, point.x, found, before))
        return -1;
    // When both boxes hold the point, the record at or right of x wins over the one before it.
    int chord = catches(context, found, point, height)    ? found
                : catches(context, before, point, height) ? before
                                                          : -1;
    const bool newChord = chord < 0;
    if (newChord) {
        if (InsertObjectAtX(context, 0, point.x, g_VovObjTypes[OT_GRCN].m_bSize, OT_GRCN) ==
            nullptr)
            return -1;
        chord = GetObjectOffset(context, 0);
    }
    SetChordStemNote(context, 0, chord, 0, 0);
    const int stem = SeekStemInsertPos(context, 0, point, grace.m_bFlags, withHead ? 1 : 0);
    // A negative stem place skips the insertion, so takeBack is told that no bytes were added.
    if (stem < 0 || NewObject(context, 0, g_VovObjTypes[OT_STEM].m_bSize, OT_STEM) == nullptr) {
        takeBack(context, chord, newChord, stem, 0);
        return -1;
    }
    int added = g_VovObjTypes[OT_STEM].m_bSize;
    // The stream is fetched again after each insertion instead of being held across it; keep to
    // that when adding a step.
    ++GetObjectStream(context, 0)[chord + 16];
    {
        auto* record = reinterpret_cast<StemRecord*>(GetObjectStream(context, 0) + stem);
        record->m_bValue = grace.m_bValue;
        record->m_bDots = grace.m_bDots;
        // Only the low nibble of the flags reaches the record: 0x0A, beamed and up, is stored as
        // 0x0A.
        record->m_bShape = static_cast<std::uint8_t>(grace.m_bFlags & 0x0F);
        if ((grace.m_bFlags & kStemBeamed) != 0)
            record->m_bBeams = grace.m_bBeams;
        SetSRect(record->m_Header.m_rcBox, point.x - kStemHalfBox, point.y - kStemHalfBox,
                 point.x + kStemHalfBox, point.y + kStemHalfBox);
    }
    SetChordStemNote(context, 0, chord, stem, 0);
    if ((grace.m_bFlags & kStemBeamed) != 0) {
        StemGroupFields fields;
        fields.m_nId = NewObjectId();
        if (InsertStemGroupObject(context, 0, stem, OT_BEAM, fields) < 0) {
            takeBack(context, chord, newChord, stem, added);
            return -1;
        }
        // From here on a failure has to remove stem and beam group together.
        added += g_VovObjTypes[OT_BEAM].m_bSize;
    }
    if (withHead) {
        const int position = StaffPositionAt(context, 0, point);
        // A result of 0 or less from the search refuses the head, and no record is made.
        std::uint8_t* note = SeekNoteInsertPos(context, 0, position) > 0
                                 ? NewObject(context, 0, g_VovObjTypes[OT_NOTE].m_bSize, OT_NOTE)
                                 : nullptr;
        if (note == nullptr) {
            takeBack(context, chord, newChord, stem, added);
            return -1;
        }
        NoteView(note).m_bPosition = static_cast<std::uint8_t>(position);
        NoteView(note).m_bVelocityCopy = kGraceHeadVelocity;
        NoteView(note).m_bVelocity = kGraceHeadVelocity;
        // The upper nibble of the stem's byte 18 goes up by one for the new head, as from 0x00 to
        // 0x10, while the lower nibble is kept.
        GetObjectStream(context, 0)[stem + 18] += 0x10;
        // PlaceNoteHeads works on the cursor's current stem, so the stem is selected again first.
        SetChordStemNote(context, 0, chord, stem, 0);
        PlaceNoteHeads(context, 0);
    }
    std::uint8_t* stream = GetObjectStream(context, 0);
    SetNoteVoice(GetStaveHeader(context, 0), reinterpret_cast<StemRecord*>(stream + stem), 0);
    RecordHeaderOf(stream + chord).m_bFlags |= kObjNoteEdited;
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, chord);
    return chord;
}
