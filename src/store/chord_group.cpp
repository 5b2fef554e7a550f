#include "chord_group.h"

#include "records/chord_records.h"
#include "records/span_records.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>

namespace
{

// The size of the record at `at` when it lies whole within `available`
// bytes; 0 otherwise.
int recordSizeAt(const std::uint8_t* base, int at, int available)
{
    if (at < 0 || at + 5 > available)
        return 0;
    const int size = RecordSizeOf(base + at);
    if (size < static_cast<int>(sizeof(PartRecordHeader)) || at + size > available)
        return 0;
    return size;
}

int typeAt(const std::uint8_t* base, int at, int available)
{
    return recordSizeAt(base, at, available) > 0 ? GetObjectType(base + at) : -1;
}

bool isStemAttachment(int type)
{
    switch (type) {
    case OT_BEAM:
    case OT_BEAM_PART:
    case OT_TIEB:
    case OT_TIE_END:
    case OT_TUPL:
    case OT_TUPL_PART:
        return true;
    default:
        return false;
    }
}

// Records at which a search for a stem's first note gives up: the notes are
// missing and nothing beyond belongs to the stem.
bool endsStemGroup(int type)
{
    return type < 0 || type == OT_STEM || type == OT_VRTE || type == OT_GRCN || type == OT_SEND;
}

// Moves `at` past the tie records that lie there; the type of the record it
// then stands on, as typeAt gives it.
int skipTies(const std::uint8_t* base, int& at, int available)
{
    int type = typeAt(base, at, available);
    while (type == OT_TIEB || type == OT_TIE_END) {
        at += RecordSizeOf(base + at);
        type = typeAt(base, at, available);
    }
    return type;
}

} // namespace

int NoteSizeWithTies(const std::uint8_t* note, int available)
{
    if (typeAt(note, 0, available) != OT_NOTE)
        return 0;
    int length = RecordSizeOf(note);
    skipTies(note, length, available);
    return length;
}

int StemGroupSize(const std::uint8_t* stem, int available)
{
    if (typeAt(stem, 0, available) != OT_STEM)
        return 0;
    // Each record's type is looked up once: the one that ends a run of
    // records is the first of the next run.
    int length = RecordSizeOf(stem);
    int type = typeAt(stem, length, available);
    while (isStemAttachment(type)) {
        length += RecordSizeOf(stem + length);
        type = typeAt(stem, length, available);
    }
    if (StemNoteCount(*reinterpret_cast<const StemRecord*>(stem)) == 0)
        return length;
    int first = length;
    for (; type != OT_NOTE; type = typeAt(stem, first, available)) {
        if (endsStemGroup(type))
            return length;
        first += RecordSizeOf(stem + first);
    }
    // The notes one after another, each with its ties (NoteSizeWithTies).
    length = first;
    while (type == OT_NOTE) {
        length += RecordSizeOf(stem + length);
        type = skipTies(stem, length, available);
    }
    return length;
}

int ChordStemsStart(const std::uint8_t* chord, int available)
{
    int length = recordSizeAt(chord, 0, available);
    if (length == 0)
        return 0;
    while (typeAt(chord, length, available) == OT_ARPG)
        length += RecordSizeOf(chord + length);
    return length;
}

int GetChordSize(const std::uint8_t* chord, int available)
{
    const int own = recordSizeAt(chord, 0, available);
    if (own == 0)
        return std::max(std::min<int>(available > 4 ? RecordSizeOf(chord) : 1, available), 1);
    if (!IsChordRecord(chord))
        return own;
    int length = ChordStemsStart(chord, available);
    for (int stem = StemGroupSize(chord + length, available - length); stem > 0;
         stem = StemGroupSize(chord + length, available - length))
        length += stem;
    return length;
}
