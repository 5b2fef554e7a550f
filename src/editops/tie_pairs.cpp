// Tie pairs removed across staves, and tie records inserted after a note.

#include "editops/tie_pairs.h"

#include "editops/note_insertion.h"
#include "editops/selected_stave.h"
#include "editops/stream_records.h"
#include "editops/system_stepping.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <vector>

namespace
{

constexpr int kTieRecordSize = 42;
constexpr int kTieStartFound = 1;
constexpr int kTieEndFound = 2;

// Removes the records of tie `id` from cursor 0's stave, lowering every
// offset in `tracked` that lay behind a removed record; which halves were
// found (kTieStartFound, kTieEndFound).
int removeTieInStaff(ScoreContext* context, int id, std::vector<int>& tracked)
{
    SelectedStave s;
    if (!s.Open(context, 0) || s.RecordAt(0) == nullptr)
        return 0;
    int found = 0;
    // Offset of the last note passed, the one a tie record belongs to. It lies before the record
    // being removed, so the deletion does not shift it.
    int note = -1;
    // Byte 4 of the first record is its size, so the walk begins right behind it. It ends early
    // once both halves are found.
    for (int at = s.RecordAt(0)[4]; at < s.Last() && found != (kTieStartFound | kTieEndFound);) {
        std::uint8_t* record = s.RecordAt(at);
        if (record == nullptr)
            break;
        const int type = GetObjectType(record);
        const int size = RecordSizeOf(record);
        const bool ofTie = (type == OT_TIEB || type == OT_TIE_END) &&
                           CurveView(record).m_wId == static_cast<std::uint16_t>(id);
        if (!ofTie) {
            if (type == OT_NOTE)
                note = at;
            at += size;
            continue;
        }
        // The deletion works at the cursor's position, so the cursor is put on the record first.
        // Afterwards `at` is not advanced, because the following record has moved up to the same
        // offset.
        GoToObject(context, 0, at);
        if (DeleteObjectSpace(context, 0, size) == nullptr)
            break;
        // Removing 42 bytes at 200 turns a tracked 260 into 218 and leaves a tracked 150 alone.
        for (int& offset : tracked)
            if (offset > at)
                offset -= size;
        found |= type == OT_TIEB ? kTieStartFound : kTieEndFound;
        if (note >= 0) {
            // The stream is fetched again after the deletion. A removed start keeps only the low
            // nibble, so 0x99 becomes 0x09; a removed end keeps the high one, giving 0x90.
            GetObjectStream(context, 0)[note + 11] &= type == OT_TIEB ? 0x0F : 0xF0;
            if (IMidiLink* link = GetMidiLink())
                link->RefreshMidiMeasure(context, 0, note);
        }
    }
    return found;
}

// Selects in cursor 0 the stave of `part` in the system it stands on.
bool selectStaveOfPart(ScoreContext* context, int part)
{
    const SystemStaffTable* table = GetStaffTable(context, 0);
    // The stave is found by part number, since the same part may stand at another index in the
    // neighbouring system.
    for (int n = 0; table != nullptr && n < table->m_nCount; ++n)
        if (table->m_aEntries[n].m_bPart == part)
            return SelectStave(context, 0, n) != 0;
    return false;
}

} // namespace

int RemoveTiePair(ScoreContext* context, int id)
{
    const SystemStaffTable* table = GetStaffTable(context, 0);
    const int stave = GetStaveIndex(context, 0);
    StaveIterSlot* slot = GetCurrentIterSlot(context, 0);
    if (table == nullptr || slot == nullptr || stave < 0 || stave >= table->m_nCount)
        return 0;
    const int part = table->m_aEntries[stave].m_bPart;
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    // Copies of the slot's offsets, handed to the removal to be corrected, in the order
    // SetChordStemNote takes them below.
    std::vector<int> kept = {slot->m_nChord, slot->m_nStem, slot->m_nNote};

    const int found = removeTieInStaff(context, id, kept);
    // Both halves found, or neither, gives 0 and no other system is visited.
    const int direction = found == kTieStartFound ? kSelectNext
                          : found == kTieEndFound ? -1
                                                  : 0;
    if (direction != 0 && StepSystem(context, 0, direction) != 0 &&
        selectStaveOfPart(context, part)) {
        // An empty list is passed because the offsets in `kept` belong to the first stave and must
        // not be shifted by a removal in this one.
        std::vector<int> none;
        removeTieInStaff(context, id, none);
    }
    // The stave has to be selected again before the corrected offsets are used, as they mean
    // nothing in the other system's stave.
    if (RestoreCursor(context, 0, mark) <= 0 || GetStaveIndex(context, 0) != stave)
        return 0;
    GoToObject(context, 0, 0);
    if (SetChordStemNote(context, 0, kept[0], kept[1], kept[2]) < 0)
        return 0;
    return GoToObject(context, 0, kept[2]) >= 0 ? 1 : 0;
}

int InsertTieAfter(ScoreContext* context, int noteOffset, int tieByte)
{
    // A value below 16 has an empty high nibble, so 0x09 makes an end and 0x90 a start.
    const int offset =
        InsertTieAfterNote(context, noteOffset, kTieRecordSize, tieByte < 16 ? OT_TIE_END : OT_TIEB);
    return offset & 0xFFFF;
}

std::vector<int> TieIdsOfHeads(ScoreContext* context, int stem, int onlyHead)
{
    std::vector<int> ids;
    SelectedStave s;
    if (!s.Open(context, 0) || !s.Is(stem, "stem"))
        return ids;
    // The walk starts at the record behind the stem and ends at the first one that is not a head,
    // beam, tuplet or tie, such as the next stem.
    for (int at = stem + RecordSizeOf(s.RecordAt(stem)); at < s.Last();) {
        const std::uint8_t* record = s.RecordAt(at);
        if (record == nullptr)
            break;
        const int type = GetObjectType(record);
        if (type == OT_NOTE && NoteView(record).m_bTies != 0 && (onlyHead < 0 || at == onlyHead)) {
            // Collects the unbroken run of ties right behind the head, stepping by the size in
            // byte 4. The outer walk then passes the same records without collecting them again.
            for (int tie = at + RecordSizeOf(record); s.Is(tie, "tieb") || s.Is(tie, "tie-");
                 tie += s.RecordAt(tie)[4])
                ids.push_back(*reinterpret_cast<const std::uint16_t*>(s.RecordAt(tie) + 16));
        } else if (type != OT_NOTE && type != OT_BEAM && type != OT_BEAM_PART && type != OT_TUPL &&
                   type != OT_TUPL_PART && type != OT_TIEB && type != OT_TIE_END) {
            break;
        }
        at += RecordSizeOf(record);
    }
    return ids;
}

void RemoveTiePairs(ScoreContext* context, const std::vector<int>& ids, int& chord, int& stem,
                    int& note)
{
    // Each removal can shift the records, so the slot is set from the current offsets before it
    // and they are read back after it for the next id.
    for (const int id : ids) {
        GoToObject(context, 0, 0);
        SetChordStemNote(context, 0, chord, stem, note);
        RemoveTiePair(context, id);
        const StaveIterSlot* slot = GetCurrentIterSlot(context, 0);
        if (slot == nullptr)
            return;
        chord = slot->m_nChord;
        stem = slot->m_nStem;
        note = slot->m_nNote;
    }
}

std::set<int> TieIdsOfStave(ScoreContext* context)
{
    std::set<int> ids;
    const StaveHeader* header = GetStaveHeader(context, 0);
    if (header == nullptr)
        return ids;
    std::uint8_t* block = context->m_aCursors[0].m_pStave;
    // Returning true keeps the walk going to the end of the stream. A tie with both halves in this
    // stave adds its id once, as the result is a set.
    ForEachStreamRecord(block, 0, [&](int, const std::uint8_t* record) {
        if (HasTag(record, "tieb") || HasTag(record, "tie-"))
            ids.insert(CurveView(record).m_wId);
        return true;
    });
    return ids;
}

int FreeTieId(int seed, const std::set<int>& used)
{
    int id = seed & 0xFFFF;
    // The search wraps within 16 bits: with seed 0xFFFF in use the next value is 0, which is
    // refused, so the id becomes 1 if that is free.
    while (id == 0 || used.contains(id))
        id = (id + 1) & 0xFFFF;
    return id;
}
