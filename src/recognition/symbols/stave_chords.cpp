/*
 * Flattens one stave's object stream into chords, stems and notes in a single pass, placing each
 * record by stream order and by the extent of the latest chord group.
 */
#include "recognition/symbols/stave_chords.h"

#include "editops/selection_marks.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"

std::vector<StaveChord> ReadStaveChords(ScoreContext* context)
{
    std::vector<StaveChord> chords;
    const SRect* stave = GetStaveRect(context, kPositionCursor);
    if (stave == nullptr)
        return chords;
    const int origin = stave->left;
    const int current = GetObjectOffset(context, kPositionCursor);
    int groupEnd = -1; // the end of the "vrte" group being read
    for (std::uint8_t* record = FirstObject(context, kPositionCursor); record != nullptr;
         record = NextObject(context, kPositionCursor)) {
        const int offset = GetObjectOffset(context, kPositionCursor);
        // A group at offset 100 with length 60 owns the records at offsets below 160; the initial
        // -1 leaves out stems and notes ahead of the first chord.
        const bool inChord = offset < groupEnd;
        if (HasTag(record, "vrte")) {
            chords.push_back({offset, ChordView(record).m_Header.m_rcBox, {}});
            groupEnd = offset + GetObjectLength(record);
        } else if (HasTag(record, "stem") && inChord) {
            const StemRecord& stem = StemView(record);
            const SRect& box = stem.m_Header.m_rcBox;
            // Stem boxes count from the stave's left edge, so adding the origin gives page x.
            chords.back().stems.push_back({offset, origin + (box.left + box.right) / 2, origin + box.right,
                                           origin + box.left, stem.m_bVoice & 0x3F, {}});
        } else if (HasTag(record, "not~") && inChord && !chords.back().stems.empty()) {
            // A note joins the latest stem; one ahead of its chord's first stem is dropped.
            const NoteRecord& note = NoteView(record);
            chords.back().stems.back().notes.push_back({offset, note.m_bPosition, note.m_bTies});
        }
    }
    GoToObject(context, kPositionCursor, current);
    return chords;
}
