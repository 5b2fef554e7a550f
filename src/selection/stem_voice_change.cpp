/*
 * Gives the first stem of a chord a new voice and keeps the chord's voices distinct by handing its
 * old voice to the stem that had the new one. The chord is located by the point, its stem groups
 * are collected as offsets, the voices are exchanged, and only then are the ties brought in line
 * with their stems. The measure's MIDI is refreshed last, from the finished voices.
 */
#include "selection/stem_voice_change.h"

#include "editops/chord_lookup.h"
#include "editops/note_voices.h"
#include "layout/record_locators.h"
#include "layout/stave_records.h"
#include "selection/voice_bytes.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <vector>

namespace
{

constexpr std::uint8_t kVoiceBits = 0x3F; // byte 19 without bits 6 and 7

struct StemOfChord {
    int offset = 0;
    int size = 0;
};

// The stem groups of the chord at `chord`, in stream order.
std::vector<StemOfChord> stemsOf(IScoreHost& score, int chord)
{
    std::vector<StemOfChord> stems;
    const StaveSpan span = StaveSpanOf(score, kVoiceRow);
    // ChordStemsStart counts from the chord record, so a result of 0 or less leaves `at` at or
    // before the chord and the list stays empty.
    int at = chord + ChordStemsStart(span.m_pStream + chord, span.m_nUsed - chord);
    while (at > chord && at < span.m_nUsed) {
        const int size = StemGroupSize(span.m_pStream + at, span.m_nUsed - at);
        if (size <= 0)
            break;
        stems.push_back({at, size});
        at += size;
    }
    return stems;
}

StemRecord& stemRecordAt(IScoreHost& score, int offset)
{
    return *reinterpret_cast<StemRecord*>(StaveBytes(score, kVoiceRow, offset));
}

// Each tie that leaves a note of the stem group takes the stem's voice,
// both its records, where its voice word differs.
void carryTies(IScoreHost& score, const StemOfChord& stem)
{
    // The voice is read from the stem as it is now, so this must run after the stems have been
    // changed.
    const int voice = stemRecordAt(score, stem.offset).m_bVoice & kVoiceBits;
    for (int at = stem.offset; at < stem.offset + stem.size;) {
        const std::uint8_t* record = StaveBytes(score, kVoiceRow, at);
        if (record == nullptr || RecordSizeOf(record) < 8)
            return;
        // The size is tested before the record is read as a curve; a shorter "tieb" is stepped
        // over.
        if (HasTag(record, "tieb") && RecordSizeOf(record) >= static_cast<int>(sizeof(CurveRecord)) &&
            CurveView(record).m_nVoice != voice)
            SetMarkingValue(score, at, kTieMarking, voice);
        at += RecordSizeOf(record);
    }
}

} // namespace

int ChangeStemVoiceAtPoint(IScoreHost& score, SPoint page, int voice)
{
    ScoreContext* context = score.GetContext();
    if (GetCursorLevel(context, kVoiceRow) < SL_STAVE)
        return kStemVoiceNoStave;
    if (FindChordAtPoint(context, kVoiceRow, page) < 0)
        return kStemVoiceNoChord;
    const ScoreCursor* cursor = GetScoreCursor(context, kVoiceRow);
    const int chord = cursor->m_aSlots[cursor->m_anIndex[CD_STAVE]].m_nChord;
    if (!IsChordRecord(StaveBytes(score, kVoiceRow, chord)))
        return kStemVoiceNotAChord;
    const std::vector<StemOfChord> stems = stemsOf(score, chord);
    // The voice range is checked before the first write, so a refused call leaves the chord as it
    // was.
    if (stems.empty() || !HasTag(StaveBytes(score, kVoiceRow, stems.front().offset), "stem") ||
        voice < 1 || voice > 4)
        return kStemVoiceNoStem;

    StaveHeader* stave = GetStaveHeader(context, kVoiceRow);
    StemRecord& first = stemRecordAt(score, stems.front().offset);
    // Taken before the first stem changes, because the loop below hands this voice on.
    const int oldVoice = first.m_bVoice & kVoiceBits;
    const int newVoice = voice - 1;
    // Bit 7 is kept and the user bit set. Voice 3 on a stem byte of 0x80 gives 0x80 | 0x40 | 2 =
    // 0xC2.
    ChangeNoteVoice(stave, &first,
                    (first.m_bVoice & kOtherVoiceBits) | kUserVoice | newVoice);
    // With stems of voices 0 and 2 and a request for voice 3, the first becomes 2 and the other 0.
    // The other stem does not get the user bit.
    for (std::size_t n = 1; n < stems.size(); ++n) {
        StemRecord& other = stemRecordAt(score, stems[n].offset);
        if ((other.m_bVoice & kVoiceBits) == newVoice)
            ChangeNoteVoice(stave, &other, (other.m_bVoice & kOtherVoiceBits) | oldVoice);
    }
    for (const StemOfChord& stem : stems)
        carryTies(score, stem);
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, kVoiceRow, chord);
    return chord;
}
