// Spanning markings added, found, removed and replaced.

#include "editops/span_markings.h"

#include "editops/hairpin_band.h"
#include "editops/stave_walks.h"
#include "store/midi_link.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <cstring>
#include <vector>

namespace
{

// Bounds of the start types. An end part has the type one above its start, so the searches use
// type + 1 and AddMarking reads the type table at up to 48.
constexpr int kFirstMarking = 19;
constexpr int kLastMarking = 47;

// Start 0x0120 and end 0x0200 give 0x02000120. Callers take a negative result as failure, so an
// end offset has to stay below 0x8000 for its pair to count.
int packPair(int start, int end)
{
    return (end << 16) | (start & 0xFFFF);
}

bool meets(const SRect& a, const SRect& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// Has to come before staveRelative, which reads the stave rectangle without testing it for null.
bool atStave(ScoreContext* context)
{
    return GetCursorLevel(context, 0) >= SL_STAVE && GetStaveRect(context, 0) != nullptr;
}

// Record boxes are measured from the stave's top left corner: with the stave at left 500 and top
// 200, the page point 530, 210 becomes 30, 10.
SRect staveRelative(ScoreContext* context, SRect page)
{
    const SRect* stave = GetStaveRect(context, 0);
    return {static_cast<std::int16_t>(page.left - stave->left),
            static_cast<std::int16_t>(page.top - stave->top),
            static_cast<std::int16_t>(page.right - stave->left),
            static_cast<std::int16_t>(page.bottom - stave->top)};
}

// The next record after `from` of the type with the id; -1 when none.
int findPartAfter(ScoreContext* context, int from, int type, int id)
{
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    // The walk begins one record past `from` and includes the record at m_nLastObject. A size of
    // zero ends it, since adding zero would hold it on the same record for ever.
    for (int at = from + RecordSizeOf(stream + from);
         at <= header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at))
        if (GetObjectType(stream + at) == type && GetObjectGroupId(stream + at) == id)
            return at;
    return -1;
}

// The id of a start or end part at its own place in the record.
void putId(std::uint8_t* record, int id)
{
    const auto word = static_cast<std::uint16_t>(id);
    const char* tag = reinterpret_cast<const char*>(record);
    // The fourth tag character tells two layouts apart: the id is at byte 10 of a part whose tag
    // ends in '^' and at byte 16 of the others.
    std::memcpy(record + (tag[3] == '^' ? 10 : 16), &word, 2);
}

// Whether the parts carry value, playback default and voice (the "-" pairs).
bool hasPairFields(int type)
{
    return type <= 26;
}

void refreshSymbol(ScoreContext* context, int pair)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiForSymbol(context, 0, pair);
}

// The x range and voice of the marked chords inside [startX, endX]: false
// when fewer than two are marked.
bool followMarkedChords(ScoreContext* context, int& startX, int& endX, int& voice)
{
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    int count = 0;
    int first = 0;
    int last = 0;
    bool marked = false;
    // -2 means that no stem with heads was met yet, -1 that voices differ. Voices 1, 1, 2 run
    // through 1, 1, -1; a stem's own voice is 0 to 63, so -1 cannot turn back into a voice.
    voice = -2;
    for (int at = 0; at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        const std::uint8_t* record = stream + at;
        const int type = GetObjectType(record);
        if (type == OT_VRTE || type == OT_GRCN) {
            // Stems follow their chord in the stream, so this flag carries the chord's mark on to
            // them.
            marked = (RecordHeaderOf(record).m_bFlags & 0x01) != 0;
            if (!marked)
                continue;
            const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
            if (count == 0)
                first = box.left;
            // The right edge comes from the last marked chord that starts at or before endX.
            // Without one it stays 0, and AddMarking refuses the marking when startX lies beyond
            // it.
            if (box.left <= endX)
                last = box.right;
            ++count;
        } else if (type == OT_STEM && marked && StemNoteCount(StemView(record)) != 0) {
            const int own = StemView(record).m_bVoice & 0x3F;
            voice = voice == -2 || voice == own ? own : -1;
        }
    }
    if (count < 2)
        return false;
    startX = first;
    endX = last;
    voice = voice == -2 ? -1 : voice;
    return true;
}

// When the record at or right of x is the stave-end record and the last
// chord-level object before it is a barline, the barline's left - 1.
int pullLeftOfLastBarline(ScoreContext* context, int x)
{
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    int lastNotation = -1;
    for (int at = 0; at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        const int type = GetObjectType(stream + at);
        // One such object at or beyond x shows that x is not past the last barline, so x comes
        // back unchanged. Spanning markings have types from 19 up and are passed over, so one
        // standing after the barline does not hide it. With a last barline whose box starts at
        // 400, an x of 420 becomes 399.
        if (type < 16 && type != OT_SBEG) {
            if (GetObjectX(stream + at) >= x)
                return x;
            lastNotation = at;
        }
    }
    if (lastNotation < 0 || GetObjectType(stream + lastNotation) != OT_BARL)
        return x;
    return reinterpret_cast<const VovObject*>(stream + lastNotation)->m_rcBox.left - 1;
}

// Deletes the record at the offset of cursor 0's stave.
bool deleteRecordAt(ScoreContext* context, int offset)
{
    if (GoToObject(context, 0, offset) != offset)
        return false;
    return DeleteObjectSpace(context, 0, GetObjectSize(GetCurrentObject(context, 0))) != nullptr;
}

// Puts the bytes of a removed record back at its offset.
bool restoreRecordAt(ScoreContext* context, int offset, const std::vector<std::uint8_t>& bytes)
{
    if (GoToObject(context, 0, offset) != offset)
        return false;
    std::uint8_t* at = InsertObjectSpace(context, 0, static_cast<int>(bytes.size()));
    if (at == nullptr)
        return false;
    std::memcpy(at, bytes.data(), bytes.size());
    return true;
}

} // namespace

int FindMarkingInRect(ScoreContext* context, SRect page, int type)
{
    if (!atStave(context))
        return -1;
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    const bool byOffset = page.left == -1 && page.top == -1 && page.right == -1;
    const SRect rect = staveRelative(context, page);
    for (int at = 0; at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        if (GetObjectType(stream + at) != type)
            continue;
        const bool hit =
            byOffset ? at == page.bottom
                     : meets(reinterpret_cast<const VovObject*>(stream + at)->m_rcBox, rect);
        if (!hit)
            continue;
        // The first start part hit decides: when its end part is missing the result is -1, and
        // later starts are not tried.
        const int end = findPartAfter(context, at, type + 1, GetObjectGroupId(stream + at));
        return end < 0 ? -1 : packPair(at, end);
    }
    return -1;
}

int FindMarkingPair(ScoreContext* context)
{
    const std::uint8_t* current = GetCurrentObject(context, 0);
    const int type = GetObjectType(current);
    if (!atStave(context) || type <= 18)
        return -1;
    const int offset = GetObjectOffset(context, 0);
    const int id = GetObjectGroupId(current);
    const char* tag = reinterpret_cast<const char*>(current);
    // A tag ending in '-' or '^' belongs to an end part, whose start is sought before it at type -
    // 1; from a start part the end is sought after it at type + 1.
    if (tag[3] != '-' && tag[3] != '^') {
        const int end = findPartAfter(context, offset, type + 1, id);
        return end < 0 ? -1 : packPair(offset, end);
    }
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    int start = -1;
    for (int at = 0; at < offset && at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at))
        if (GetObjectType(stream + at) == type - 1 && GetObjectGroupId(stream + at) == id)
            start = at;
    return start < 0 ? -1 : packPair(start, offset);
}

int AddMarking(ScoreContext* context, SRect page, int type, int value, bool refresh,
               bool toStaveEnd, bool above)
{
    if (type < kFirstMarking || type > kLastMarking || !atStave(context))
        return -1;
    if (type != OT_SLUR && FindMarkingInRect(context, page, type) >= 0)
        return -1;
    SRect rect = staveRelative(context, page);
    if (rect.right == rect.left)
        rect.right = static_cast<std::int16_t>(rect.left + 1);
    int startX = rect.left;
    int endX = rect.right;
    if (toStaveEnd) {
        const SRect* stave = GetStaveRect(context, 0);
        startX = 0;
        endX = stave->right - stave->left;
    }
    const ScorePart* part = GetScoreCursor(context, 0)->m_pScorePart;
    const bool widened = (part->m_bFlags2 & 0x08) != 0;
    const bool follows = type == OT_SLUR || type == OT_DYNA || (type == OT_TRIL && toStaveEnd);
    int voice = -1;
    // The range of the marked chords replaces the one taken from the rectangle or the whole stave.
    // With bit 0x08 of the score part set the chords are not asked and the voice stays -1.
    if (!widened && follows && !followMarkedChords(context, startX, endX, voice))
        return -1;
    if (endX < startX)
        return -1;
    const int id = NewObjectId();
    if (id == 0)
        return -1;
    const int size = g_VovObjTypes[type].m_bSize;
    std::uint8_t* start = InsertObjectAtX(context, 0, startX, size, type);
    if (start == nullptr)
        return -1;
    putId(start, id);
    int startOffset = GetObjectOffset(context, 0);
    if (widened)
        endX += 2 * g_nResUnit;
    endX = pullLeftOfLastBarline(context, endX);
    std::uint8_t* end =
        InsertObjectAtX(context, 0, endX, g_VovObjTypes[type + 1].m_bSize, type + 1);
    if (end == nullptr) {
        deleteRecordAt(context, startOffset);
        return -1;
    }
    const int endOffset = GetObjectOffset(context, 0);
    // An end part inserted at or before the start part pushes it along: a start at 320 with a
    // 24-byte end part inserted at 300 is now at 344.
    if (endOffset <= startOffset)
        startOffset += g_VovObjTypes[type + 1].m_bSize;
    std::uint8_t* stream = GetObjectStream(context, 0);
    // Both parts are reached by offset from a newly read stream, since the pointer in `start`
    // dates from before the second insert.
    for (std::uint8_t* record : {stream + startOffset, stream + endOffset}) {
        putId(record, id);
        const char* tag = reinterpret_cast<const char*>(record);
        if (tag[3] != '^') {
            auto* object = reinterpret_cast<VovObject*>(record);
            object->m_rcBox = rect;
            object->m_nAnchorDx = 0;
        }
        // Start types above 26 carry no such fields, except that OT_REPT still takes the value. A
        // trill keeps the playback byte it was inserted with.
        if (!hasPairFields(type) && type != OT_REPT)
            continue;
        LineView(record).m_bValue = static_cast<std::uint8_t>(value);
        if (type == OT_REPT)
            continue;
        if (type != OT_TRIL)
            LineView(record).m_bPlayback = GetSpanMidiDefault(type);
        LineView(record).m_nVoice = static_cast<std::int16_t>(voice);
    }
    if (type == OT_DYNA)
        PlaceHairpinBand(context, above, startOffset, endOffset);
    const int pair = packPair(startOffset, endOffset);
    if (refresh)
        refreshSymbol(context, pair);
    return pair;
}

int RemoveMarking(ScoreContext* context, SRect page, int type, int /*value*/)
{
    if (type < kFirstMarking || type > kLastMarking || !atStave(context))
        return -1;
    const int pair = FindMarkingInRect(context, page, type);
    if (pair < 0)
        return -1;
    const int start = pair & 0xFFFF;
    // The end part lies behind the start part, so removing it first leaves the start's offset
    // valid.
    if (!deleteRecordAt(context, pair >> 16) || !deleteRecordAt(context, start))
        return -1;
    // Both records are gone by now, so the MIDI link gets the negated start offset instead of a
    // pair.
    refreshSymbol(context, -start);
    return pair;
}

int ReplaceMarking(ScoreContext* context, SRect page, int type, int value, bool refresh)
{
    const int found = type >= kFirstMarking && type <= kLastMarking && atStave(context)
                          ? FindMarkingInRect(context, page, type)
                          : -1;
    if (found < 0)
        return -1;
    const std::uint8_t* stream = GetObjectStream(context, 0);
    const int start = found & 0xFFFF;
    const int end = found >> 16;
    // Copied out before the removal takes the bytes away; a failed AddMarking is undone from these
    // copies.
    const std::vector<std::uint8_t> startBytes(stream + start,
                                               stream + start + RecordSizeOf(stream + start));
    const std::vector<std::uint8_t> endBytes(stream + end,
                                             stream + end + RecordSizeOf(stream + end));
    if (RemoveMarking(context, page, type, value) < 0)
        return -1;
    const int pair = AddMarking(context, page, type, value, refresh, false, false);
    if (pair >= 0)
        return pair;
    // The new marking could not be made: the old one comes back as it was.
    restoreRecordAt(context, start, startBytes);
    // This offset was measured with the start part in the stream, so it is right only once the
    // start part is back.
    restoreRecordAt(context, end, endBytes);
    return -1;
}
