#include "selection/voice_by_click.h"

#include "editops/note_voices.h"
#include "layout/record_locators.h"
#include "layout/row_kinds.h"
#include "layout/span_limits.h"
#include "layout/stave_records.h"
#include "selection/hit_test.h"
#include "selection/stem_voice_change.h"
#include "selection/voice_bytes.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/line_symbol_group.h"
#include "store/obj_cursor.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/stave_scans.h"

namespace
{

// A voice of none, as the voice words of markings keep it.
constexpr int kNoVoice = -1;
constexpr int kVoiceMaskOfTies = 0x0F;

// The marking types of the records whose voice word (bytes 20-21) is set
// with their partner's.
constexpr int kTrillMarking = 21;
constexpr int kSlurMarking = 23;
constexpr int kDynamicsMarking = 25;

// A tie starts its search for the first stem this far left of its start.
constexpr int kTieStartReach = 5;

StemRecord* stemAt(IScoreHost& score, SPoint page)
{
    ObjScan scan(&score, kVoiceRow);
    const int at = scan.FindStemAt(page.x, page.y);
    return reinterpret_cast<StemRecord*>(StaveBytes(score, kVoiceRow, at));
}

// The stems at the tie's two ends follow the tie's new voice: the start's
// a little left of the tie's start point, the end's at its end point moved
// right by half the start stem's width.
void voiceTieEnds(IScoreHost& score, const std::uint8_t* tie, int voice)
{
    const CurvePoints points = ReadCurvePoints(tie);
    const StaveHeader* header = GetStaveHeader(score.GetContext(), kVoiceRow);
    const SPoint origin{header->m_rcStaff.left, header->m_rcStaff.top};
    const SPoint start{origin.x + points.p[0].x - kTieStartReach, origin.y + points.p[0].y};
    int halfWidth = 0;
    if (StemRecord* stem = stemAt(score, start)) {
        halfWidth = (stem->m_Header.m_rcBox.right - stem->m_Header.m_rcBox.left) / 2;
        if ((stem->m_bVoice & kVoiceMaskOfTies) != voice)
            SetStemVoiceAt(score, start, voice + 1);
    }
    const SPoint end{origin.x + points.p[3].x + halfWidth, origin.y + points.p[3].y};
    if (const StemRecord* stem = stemAt(score, end);
        stem != nullptr && (stem->m_bVoice & kVoiceMaskOfTies) != voice)
        SetStemVoiceAt(score, end, voice + 1);
}

// Whether the stem at `offset` is the first stem of its chord.
bool isFirstStemOfChord(IScoreHost& score, int offset)
{
    bool first = false;
    const int used = StaveSpanOf(score, kVoiceRow).m_nUsed;
    ForEachStaveRecord(score, kVoiceRow, [&](int at, std::uint8_t* record) {
        if (at >= offset)
            return false;
        if (IsChordRecord(record))
            first = at + ChordStemsStart(record, used - at) == offset;
        return true;
    });
    return first;
}

// The voices of markings and stems decide which voice's events they act
// on, so the stave's MIDI follows a change.
void refreshMidi(IScoreHost& score)
{
    ScoreContext* context = score.GetContext();
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, kVoiceRow, GetStaveIndex(context, kVoiceRow),
                              GetSystemIndex(context, kVoiceRow), GetPageIndex(context, kVoiceRow),
                              GetScorePartIndex(context, kVoiceRow));
}

// The voice given to the object under the point; `converted` tells that
// the change converted its MIDI itself.
int voiceObjectAt(IScoreHost& score, SPoint page, int voice, bool& converted)
{
    const int value = voice == 4 ? kNoVoice : voice;
    SPoint point = page;
    const int offset = HitTestObject(score, kVoiceRow, point);
    const std::uint8_t* record = StaveBytes(score, kVoiceRow, offset);
    if (record == nullptr)
        return 0;
    if (IsTag(record, "all8") || IsTag(record, "cres")) {
        const auto group =
            CLineSymbolGroup::CLineSymbolGroupAt(TagOfRecord(record), &score, kVoiceRow, offset);
        return group != nullptr ? group->SetExtra(value) : 0;
    }
    if (IsTag(record, "dyna"))
        return SetMarkingValue(score, offset, kDynamicsMarking, value);
    if (IsTag(record, "tril"))
        return SetMarkingValue(score, offset, kTrillMarking, value);
    if (IsTag(record, "slur"))
        return SetMarkingValue(score, offset, kSlurMarking, value);
    if (IsTag(record, "tieb")) {
        const int result = SetMarkingValue(score, offset, kTieMarking, value);
        if (result != 0 && value != kNoVoice)
            voiceTieEnds(score, StaveBytes(score, kVoiceRow, offset), value);
        return result;
    }
    if (IsTag(record, "stem")) {
        // A chord's first stem trades voices with the stem of the chord
        // that had the new one and converts its measure itself.
        if (value != kNoVoice && isFirstStemOfChord(score, offset)) {
            ChangeStemVoiceAtPoint(score, page, value + 1);
            converted = true;
            return 1;
        }
        if (value != kNoVoice)
            SetStemVoiceAt(score, page, value + 1);
        return 1;
    }
    return 0;
}

} // namespace

bool SetStemVoiceAt(IScoreHost& score, SPoint page, int voice)
{
    if (voice < 1 || voice > 4)
        return false;
    StemRecord* stem = stemAt(score, page);
    if (stem == nullptr)
        return false;
    const int value = (stem->m_bVoice & kOtherVoiceBits) | kUserVoice | (voice - 1);
    ChangeNoteVoice(GetStaveHeader(score.GetContext(), kVoiceRow), stem, value);
    return true;
}

int SetVoiceAtPoint(IScoreHost& score, SPoint page, int voice)
{
    bool converted = false;
    const int result = voiceObjectAt(score, page, voice, converted);
    if (result != 0 && !converted)
        refreshMidi(score);
    return result;
}
