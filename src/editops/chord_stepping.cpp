/*
 * Moves a stave's iteration slot down from chord to stem to note and finds the offsets where new
 * stems and notes belong. EnterChord needs the slot's chord and sets its stem; EnterStem needs
 * both and sets the note, so the calls go in that order. A step past the last stem or note fails
 * but still leaves the slot just behind it, and SeekStemAppendPos and SeekNoteInsertPos rely on
 * that to find the end.
 */
#include "chord_stepping.h"

#include "selected_stave.h"
#include "store/records/record_view.h"

namespace
{

int stemNoteCount(const std::uint8_t* stem)
{
    return StemNoteCount(StemView(stem));
}

} // namespace

int EnterChord(ScoreContext* context, int cursor, int mode)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    StaveIterSlot& slot = s.Slot();
    // The old note may belong to another stem, so it is cleared even if the step then fails.
    slot.m_nNote = 0;
    if (mode == kStepFirst) {
        const int chord = slot.m_nChord;
        if (!s.IsChord(chord))
            return -1;
        slot.m_nStem = static_cast<std::int16_t>(chord);
        slot.m_nPrevObject = static_cast<std::int16_t>(chord);
        s.SetCurrent(chord);
        int at = chord;
        // The previous object trails one record behind, so it ends on the record just before the
        // first stem. Stepping to a later stem sets it to that stem itself.
        while (!s.Is(at, "stem")) {
            const std::uint8_t* record = s.RecordAt(at);
            if (record == nullptr || at + RecordSizeOf(record) > s.Last())
                return -1;
            slot.m_nPrevObject = static_cast<std::int16_t>(at);
            at += RecordSizeOf(record);
            s.SetCurrent(at);
        }
        slot.m_nStem = static_cast<std::int16_t>(at);
        return at;
    }
    const int stem = slot.m_nStem;
    if (!s.Is(stem, "stem"))
        return -1;
    const int next = stem + StemGroupSize(s.Stream() + stem, s.Available(stem));
    // Stored before the test on purpose: at the end of the chord this is the append position that
    // SeekStemAppendPos returns.
    slot.m_nStem = static_cast<std::int16_t>(next);
    if (!s.Is(next, "stem"))
        return -1;
    slot.m_nPrevObject = static_cast<std::int16_t>(next);
    s.SetCurrent(next);
    return next;
}

int EnterStem(ScoreContext* context, int cursor, int mode)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    StaveIterSlot& slot = s.Slot();
    const int stem = slot.m_nStem;
    // A stem whose note count is zero, such as one without heads, fails here before any search.
    if (!s.IsChord(slot.m_nChord) || !s.Is(stem, "stem") || stemNoteCount(s.RecordAt(stem)) == 0) {
        slot.m_nNote = 0;
        return -1;
    }
    int note;
    if (mode == kStepFirst) {
        note = stem;
        do {
            const std::uint8_t* record = s.RecordAt(note);
            note += RecordSizeOf(record);
            // The notes of a stem come before the next stem or chord.
            if (note > s.Last() || s.RecordAt(note) == nullptr || s.Is(note, "stem") ||
                s.IsChord(note))
                return -1;
        } while (!s.Is(note, "not~"));
    } else {
        if (!s.Is(slot.m_nNote, "not~"))
            return -1;
        note =
            slot.m_nNote + NoteSizeWithTies(s.Stream() + slot.m_nNote, s.Available(slot.m_nNote));
        // Stored before the test, so a failed step leaves the place after the last note and its
        // ties, which SeekNoteInsertPos uses.
        slot.m_nNote = static_cast<std::int16_t>(note);
        if (!s.Is(note, "not~"))
            return -1;
    }
    slot.m_nNote = static_cast<std::int16_t>(note);
    slot.m_nPrevObject = static_cast<std::int16_t>(note);
    s.SetCurrent(note);
    return note;
}

int SeekStemAppendPos(ScoreContext* context, int cursor)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    StaveIterSlot& slot = s.Slot();
    const int chord = slot.m_nChord;
    if (!s.IsChord(chord))
        return -1;
    if ((s.RecordAt(chord)[16] & 0x0F) != 0) {
        slot.m_nNote = 0;
        slot.m_nStem = 0;
        if (EnterChord(context, cursor, kStepFirst) < 0)
            return -1;
        // The empty loop runs for its effect on the slot: the step that fails leaves the slot's
        // stem just after the last group.
        while (EnterChord(context, cursor, kStepNext) >= 0) {
        }
    } else {
        slot.m_nStem = static_cast<std::int16_t>(chord + s.RecordAt(chord)[4]);
    }
    s.SetCurrent(slot.m_nStem);
    return slot.m_nStem;
}

int EffectiveNotePosition(const std::uint8_t* note)
{
    int position = NoteView(note).m_bPosition;
    // If both bits are set, 0x20 wins. A byte of 72 with 0x20 gives 136, and 200 with 0x10 gives
    // the same.
    if (NoteView(note).m_bPlacement & 0x20)
        position += 64;
    else if (NoteView(note).m_bPlacement & 0x10)
        position -= 64;
    return position;
}

int SeekNoteInsertPos(ScoreContext* context, int cursor, int position)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    StaveIterSlot& slot = s.Slot();
    const int stem = slot.m_nStem;
    if (!s.Is(stem, "stem"))
        return -1;
    if (stemNoteCount(s.RecordAt(stem)) == 0) {
        const int place = stem + StemGroupSize(s.Stream() + stem, s.Available(stem));
        slot.m_nNote = static_cast<std::int16_t>(place);
        s.SetCurrent(place);
        return place;
    }
    int note = EnterStem(context, cursor, kStepFirst);
    if (note < 0)
        return -1;
    // The search depends on notes being stored from high to low. With notes at 136, 132 and 128,
    // position 134 returns the offset of the note at 132, position 132 returns 0, and 120 runs off
    // the end.
    for (; note >= 0; note = EnterStem(context, cursor, kStepNext)) {
        const int here = EffectiveNotePosition(s.RecordAt(note));
        if (here == position)
            return 0;
        if (here < position)
            return note;
    }
    // The failed last step moved the slot's note past the last one but did not make it current, so
    // that is done here.
    const int place = slot.m_nNote;
    s.SetCurrent(place);
    return place;
}

int FindStemBeam(ScoreContext* context, int cursor)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    const int stem = s.Slot().m_nStem;
    if (!s.Is(stem, "stem"))
        return -1;
    // The search begins right after the stem record and passes over tuplet records alone, so a
    // beam is found only if it comes before the stem's notes.
    for (int at = stem + s.RecordAt(stem)[4]; at < s.Last();) {
        if (s.Is(at, "beam") || s.Is(at, "bea~"))
            return at;
        if (!s.Is(at, "tupl") && !s.Is(at, "tup~"))
            return -1;
        at += s.RecordAt(at)[4];
    }
    return -1;
}
