// Stem changes and note moves.

#include "editops/note_changes.h"

#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "editops/cross_staff_counts.h"
#include "editops/head_placement.h"
#include "editops/note_deletion.h"
#include "editops/note_voices.h"
#include "editops/selected_stave.h"
#include "editops/stem_group_records.h"
#include "editops/tie_pairs.h"
#include "store/beam_groups.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/note_hit_test.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr std::uint8_t kChangeMeasureRest = 0x80;
constexpr std::uint8_t kBeamOtherSide = 0x08;
constexpr std::uint8_t kDirections = kStemUp | kStemDown;
constexpr std::uint8_t kChangeSoundOnInsert = 0x01;
constexpr int kMostGroupStems = 128;

void refreshChangedChord(ScoreContext* context, int chord)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, chord);
}

// The stems of the beam group of the stem at `stem`, in stream order; its
// index in them through `index` (-1 when it has no group).
std::vector<int> beamGroupStems(ScoreContext* context, int chord, int stem, int& index)
{
    index = -1;
    SetChordStemNote(context, 0, chord, stem, 0);
    const int beam = FindStemBeam(context, 0);
    const int id = beam >= 0 ? GetStemGroupId(context, 0, beam) : -1;
    std::vector<int> stems;
    if (id < 0)
        return stems;
    for (const StemGroupMember& member :
         FindStemGroupRecords(context, 0, 0, OT_BEAM, id, kMostGroupStems))
        stems.push_back(member.m_nStem);
    const auto at = std::find(stems.begin(), stems.end(), stem);
    index = at == stems.end() ? -1 : static_cast<int>(at - stems.begin());
    return stems;
}

// The nearest beamed stem of the stave before (`step` -1) or after (1) the
// stem at `stem` whose flag byte equals `shape`; -1 when none.
int beamedStemLike(const SelectedStave& s, int stem, std::uint8_t shape, int step)
{
    std::vector<int> stems;
    for (int at = 0; at <= s.Last() && s.RecordAt(at) != nullptr; at += s.RecordAt(at)[4])
        if (s.Is(at, "stem"))
            stems.push_back(at);
    const auto self = std::find(stems.begin(), stems.end(), stem);
    if (self == stems.end())
        return -1;
    for (auto it = self;;) {
        if (step < 0) {
            if (it == stems.begin())
                return -1;
            --it;
        } else if (++it == stems.end()) {
            return -1;
        }
        const std::uint8_t* record = s.RecordAt(*it);
        if (StemView(record).m_bShape == shape && (StemView(record).m_bShape & kStemBeamed) != 0)
            return *it;
    }
}

// The stem whose beams changed with the stem at `stem` (index `index` of
// `group`), by the beam counts it has now; -1 when none.
int beamPartnerOfChange(const SelectedStave& s, const std::vector<int>& group, int index,
                        int stem)
{
    const int count = static_cast<int>(group.size());
    const std::uint8_t* record = s.RecordAt(stem);
    const std::uint8_t beams = StemView(record).m_bBeams;
    const bool toPrevious = (beams & 0xF0) != 0;
    const bool toNext = (beams & 0x0F) != 0;
    if (index >= 1 && index <= count - 2) {
        if (toPrevious && !toNext)
            return group[static_cast<std::size_t>(index + 1)];
        if (toNext && !toPrevious)
            return group[static_cast<std::size_t>(index - 1)];
        return -1;
    }
    if (index == count - 1 && count > 1)
        return beamedStemLike(s, stem, StemView(record).m_bShape, -1);
    if (index == 0)
        return beamedStemLike(s, stem, StemView(record).m_bShape, 1);
    return -1;
}

int flipStem(ScoreContext* context, int chord, int stem)
{
    SelectedStave s;
    s.Open(context, 0);
    auto* record = reinterpret_cast<StemRecord*>(s.RecordAt(stem));
    if ((record->m_bShape & kDirections) != 0)
        record->m_bShape ^= kDirections;
    const bool beamed = (record->m_bShape & kStemBeamed) != 0;
    if (beamed) {
        int index = -1;
        const std::vector<int> group = beamGroupStems(context, chord, stem, index);
        if (group.size() <= 1)
            record->m_bBeamSide &= static_cast<std::uint8_t>(~kBeamOtherSide);
        else
            record->m_bBeamSide ^= kBeamOtherSide;
    }
    StemRecord copy;
    std::memcpy(&copy, record, sizeof copy);
    SetChordStemNote(context, 0, chord, stem, 0);
    PlaceNoteHeads(context, 0);
    refreshChangedChord(context, chord);
    if (beamed)
        if (IScoreHost* host = FindScoreHostOfContext(context))
            host->SetStem(stem, (copy.m_bShape & kStemUp) != 0 ? 1 : -1);
    // The layout may have turned the stem; the user's flip stands.
    s.Open(context, 0);
    record = reinterpret_cast<StemRecord*>(s.RecordAt(stem));
    if ((record->m_bVoice & 0x3F) != (copy.m_bVoice & 0x3F))
        ChangeNoteVoice(&s.Header(), record, copy.m_bVoice);
    std::memcpy(record, &copy, sizeof copy);
    return chord;
}

} // namespace

int ChangeStemAt(ScoreContext* context, SPoint page, const NoteEntry& entry, bool grace,
                 int buttons)
{
    if ((entry.m_bValue & kChangeMeasureRest) != 0)
        return ChangeMeasureRestAt(context, page, entry.m_bValue, false);
    if (CheckNoMeasureRestAt(context, page) < 0)
        return -1;
    const int stem = FindChordAtPoint(context, 0, page);
    SelectedStave s;
    if (stem < 0 || !s.Open(context, 0))
        return -1;
    const int chord = s.Slot().m_nChord;
    if (!s.Is(chord, grace ? "grcn" : "vrte") || !s.Is(stem, "stem"))
        return -1;
    auto* record = reinterpret_cast<StemRecord*>(s.RecordAt(stem));
    if (entry.m_bNote ? StemNoteCount(*record) == 0 : record->m_bShape != 0)
        return -1;
    const bool wasBeamed = (record->m_bShape & kStemBeamed) != 0;
    if (!wasBeamed)
        record->m_bBeamSide &= static_cast<std::uint8_t>(~kBeamOtherSide);
    if ((buttons & kChangeRightButton) != 0)
        return flipStem(context, chord, stem);

    record->m_bValue = entry.m_bValue;
    record->m_bDots = entry.m_bDots;
    const bool nowBeamed = (entry.m_bFlags & kStemBeamed) != 0;
    if (wasBeamed && !nowBeamed) {
        SetChordStemNote(context, 0, chord, stem, 0);
        const int beam = FindStemBeam(context, 0);
        if (beam >= 0)
            DeleteStemGroupObject(context, 0, stem, beam);
        s.Open(context, 0);
        record = reinterpret_cast<StemRecord*>(s.RecordAt(stem));
    }
    const std::uint8_t old = record->m_bShape;
    const bool directionChanges = ((old & kDirections) != 0) != ((entry.m_bFlags & kDirections) != 0);
    record->m_bShape = directionChanges
                           ? static_cast<std::uint8_t>((entry.m_bFlags & 0x0F) | (old & 0xF0))
                           : static_cast<std::uint8_t>((old & ~0x03) | (entry.m_bFlags & 0x03));
    const bool beamed = (record->m_bShape & kStemBeamed) != 0;
    record->m_bBeams = beamed ? entry.m_bBeams : 0;

    int second = -1;
    if (wasBeamed && beamed) {
        int index = -1;
        const std::vector<int> group = beamGroupStems(context, chord, stem, index);
        if (index >= 0)
            second = beamPartnerOfChange(s, group, index, stem);
    }
    const int secondChord = second >= 0 ? FindChordOfStem(context, 0, second) : 0;

    SetChordStemNote(context, 0, chord, stem, 0);
    PlaceNoteHeads(context, 0);
    s.Open(context, 0);
    s.RecordAt(stem)[5] |= kObjNoteEdited;
    const bool onlyLeft = (buttons & kChangeLeftButton) != 0 && (buttons & kChangeRightButton) == 0;
    if (onlyLeft && (entry.m_bBeams & 0xF0) != 0 && (entry.m_bBeams & 0x0F) == 0) {
        StemGroupFields fields;
        const int part = InsertStemGroupObject(context, 0, stem, OT_BEAM_PART, fields);
        if (part >= 0)
            ExtendBeamBackward(context, 0, part, stem, false);
    }
    refreshChangedChord(context, chord);
    return static_cast<int>((static_cast<unsigned>(std::max(secondChord, 0)) << 16) |
                            static_cast<unsigned>(chord & 0xFFFF));
}

namespace
{

int effectivePosition(int position, int cross)
{
    return position + ((cross & 0x20) != 0 ? 64 : (cross & 0x10) != 0 ? -64 : 0);
}

// Puts a head with the remembered bytes back at the place for its effective
// position in the slot's stem; false when that fails.
bool insertHeadAt(ScoreContext* context, int chord, int stem, const NoteRecord& head)
{
    SetChordStemNote(context, 0, chord, stem, 0);
    if (SeekNoteInsertPos(context, 0, effectivePosition(head.m_bPosition, head.m_bPlacement)) <= 0)
        return false;
    std::uint8_t* note = NewObject(context, 0, sizeof(NoteRecord), OT_NOTE);
    if (note == nullptr)
        return false;
    std::memcpy(note, &head, sizeof head);
    GetObjectStream(context, 0)[stem + 18] += 0x10;
    return true;
}

} // namespace

int MoveNoteAtPoint(ScoreContext* context, SPoint from, SPoint to)
{
    int stem = FindChordAtPoint(context, 0, from);
    SelectedStave s;
    if (stem < 0 || !s.Open(context, 0))
        return -1;
    int chord = s.Slot().m_nChord;
    if (!s.IsChord(chord) || !s.Is(stem, "stem"))
        return -1;
    int note = HitTestNote(context, 0, from.x, from.y);
    if (note < 0 || !s.Is(note, "not~"))
        return -1;
    NoteRecord head;
    std::memcpy(&head, s.RecordAt(note), sizeof head);
    const int before = effectivePosition(head.m_bPosition, head.m_bPlacement);
    std::int16_t cross = static_cast<std::int16_t>(head.m_bPlacement & 0x30);
    const int position = StaffPositionWithCrossAt(context, to, cross);
    const std::uint8_t crossBits = cross == 16 ? 0x10 : cross == 32 ? 0x20 : 0;
    const int after = effectivePosition(position, crossBits);
    if (after == before)
        return -1;
    const std::vector<int> ties = TieIdsOfHeads(context, stem, note);
    const bool tone = [&] {
        const IScoreHost* host = FindScoreHostOfContext(context);
        return host != nullptr && host->IsInsertToneOn();
    }();
    const std::uint8_t oldPlacement = head.m_bPlacement;
    const std::uint8_t newPlacement = static_cast<std::uint8_t>((oldPlacement & ~0x30) | crossBits);

    if (StemNoteCount(*reinterpret_cast<const StemRecord*>(s.RecordAt(stem))) == 1) {
        std::uint8_t* record = s.RecordAt(note);
        NoteView(record).m_bPosition = static_cast<std::uint8_t>(position);
        NoteView(record).m_bPlacement = newPlacement;
        if (tone)
            NoteView(record).m_bSoundOnInsert |= kChangeSoundOnInsert;
        AdjustCrossStaffCount(context, 0, oldPlacement, newPlacement);
    } else {
        // The new place is found before the head leaves its old one, so a
        // move that cannot be made loses nothing.
        SetChordStemNote(context, 0, chord, stem, 0);
        if (SeekNoteInsertPos(context, 0, after) <= 0)
            return 0;
        GoToObject(context, 0, note);
        if (DeleteObjectSpace(context, 0, NoteSizeWithTies(s.RecordAt(note), s.Available(note))) ==
            nullptr)
            return 0;
        s.RecordAt(stem)[18] -= 0x10;
        NoteRecord moved = head;
        moved.m_bPosition = static_cast<std::uint8_t>(position);
        moved.m_bPlacement = newPlacement;
        moved.m_bTies = 0;
        if (tone)
            moved.m_bSoundOnInsert |= kChangeSoundOnInsert;
        if (!insertHeadAt(context, chord, stem, moved)) {
            head.m_bTies = 0;
            insertHeadAt(context, chord, stem, head);
            return 0;
        }
        AdjustCrossStaffCount(context, 0, oldPlacement, newPlacement);
        note = GetObjectOffset(context, 0);
    }
    SetChordStemNote(context, 0, chord, stem, 0);
    PlaceNoteHeads(context, 0);
    RemoveTiePairs(context, ties, chord, stem, note);
    refreshChangedChord(context, chord);
    return chord;
}
