// Small edits of cursor 0's stave.

#include "notation_tools/stave_edits.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/score_object.h"

#include <cstring>

void RefreshStaveMidi(CScore& score)
{
    ScoreContext* context = score.GetContext();
    // Without a MIDI link nothing happens; otherwise cursor 0's stave, system, page and score part
    // indices tell the link where to start.
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0), GetSystemIndex(context, 0),
                              GetPageIndex(context, 0), GetScorePartIndex(context, 0));
}

int ChordGroupLength(CScore& score, int chord)
{
    const StaveSpan span = StaveSpanOf(score, 0);
    // The size is measured within the used bytes from the chord to the end of the stream, so
    // unused room behind them is not read as stems.
    return GetChordSize(span.m_pStream + chord, span.m_nUsed - chord);
}

std::vector<int> ChordStemOffsets(CScore& score, int chord)
{
    std::vector<int> stems;
    ReadChordStemOffsets(StaveSpanOf(score, 0), chord, stems);
    return stems;
}

void ReadChordStemOffsets(const StaveSpan& span, int chord, std::vector<int>& stems)
{
    // Clearing keeps the vector's capacity, so a caller passing the same one for many chords
    // seldom allocates; it also leaves the list empty on the early return below.
    stems.clear();
    const std::uint8_t* record = span.m_pStream + chord;
    const int available = span.m_nUsed - chord;
    int at = ChordStemsStart(record, available);
    if (at == 0 || !IsChordRecord(record))
        return;
    // The chord group is its stem groups one after another (as GetChordSize
    // measures it), each begun by its stem.
    for (int group = StemGroupSize(record + at, available - at); group > 0;
         group = StemGroupSize(record + at, available - at)) {
        // `at` counts from the chord, the stored offset from the start of the stave: with a chord
        // at 200, stems starting at 40 and groups of 30 and 26 bytes, 240 and 270 are stored. A
        // group size of 0 or less ends the walk.
        stems.push_back(chord + at);
        at += group;
    }
}

std::vector<int> StaveChordOffsets(CScore& score)
{
    std::vector<int> chords;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsChordTag(record))
            chords.push_back(at);
        // Returning false ends the walk at the "send" record, so nothing behind it is listed.
        return !IsTag(record, "send");
    });
    return chords;
}

ChordRecord& ChordAt(CScore& score, int offset)
{
    return *reinterpret_cast<ChordRecord*>(StaveBytes(score, 0, offset));
}

bool InsertStaveBytes(CScore& score, int offset, const std::vector<std::uint8_t>& bytes)
{
    ScoreContext* context = score.GetContext();
    // The insertion takes no offset and works at cursor 0, so the cursor is moved first; it is not
    // put back here.
    GoToObject(context, 0, offset);
    std::uint8_t* at = InsertObjectSpace(context, 0, static_cast<int>(bytes.size()));
    if (at == nullptr)
        return false;
    std::memcpy(at, bytes.data(), bytes.size());
    return true;
}

bool DeleteStaveBytes(CScore& score, int offset, int count)
{
    ScoreContext* context = score.GetContext();
    GoToObject(context, 0, offset);
    return DeleteObjectSpace(context, 0, count) != nullptr;
}

std::vector<std::uint8_t> CopyStaveBytes(CScore& score, int offset, int count)
{
    const std::uint8_t* from = StaveBytes(score, 0, offset);
    // The vector owns its bytes, so the copy outlives later edits of the stave; the caller must
    // keep the range inside the stave.
    return {from, from + count};
}
