// Split Voices over the selection: a two-head stem becomes two stems.

#include "editops/note_voices.h"
#include "editops/stream_records.h"
#include "layout/note_column_layout.h"
#include "layout/row_kinds.h"
#include "layout/selected_staves.h"
#include "layout/stave_records.h"
#include "notation_tools/chord_voice_commands.h"
#include "notation_tools/stave_edits.h"
#include "notation_tools/stem_commands.h"
#include "store/chord_group.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "vovdoc/score_object.h"

#include <vector>

namespace
{

// Byte 10 of a head: the side of the stem it stands on.
constexpr std::uint8_t kHeadSides = 0xC0;
constexpr std::uint8_t kHeadLeft = 0x40;
constexpr std::uint8_t kHeadRight = 0x80;
// Byte 18 of a stem split in two: one head, up or down, keeping whether it
// is flagged or beamed.
constexpr std::uint8_t kStemKind = 0x03;
constexpr std::uint8_t kOneHeadUp = 0x18;
constexpr std::uint8_t kOneHeadDown = 0x14;
// Byte 19's percussion bit, which a split stem loses.
constexpr std::uint8_t kPercussionVoice = 0x40;
constexpr int kStemRecordSize = static_cast<int>(sizeof(StemRecord));

// The beam record of the stem at `stem`: the "beam" or "bea~" after it,
// past any tuplet records; -1 when none.
int beamOfStem(CScore& score, int stem)
{
    for (int at = stem + kStemRecordSize;;) {
        const std::uint8_t* record = StaveBytes(score, 0, at);
        if (record == nullptr)
            return -1;
        if (IsTag(record, "beam") || IsTag(record, "bea~"))
            return at;
        if (!IsTag(record, "tupl") && !IsTag(record, "tup~"))
            return -1;
        at += RecordSizeOf(record);
    }
}

// The heads of the stem at `stem`: the "not~" records of its group.
std::vector<int> stemHeads(CScore& score, int stem)
{
    std::vector<int> heads;
    const StaveSpan span = StaveSpanOf(score, 0);
    const int end = stem + StemGroupSize(span.m_pStream + stem, span.m_nUsed - stem);
    for (int at = stem; at < end;) {
        const std::uint8_t* record = span.m_pStream + at;
        if (RecordSizeOf(record) < 8)
            break;
        if (IsTag(record, "not~"))
            heads.push_back(at);
        at += RecordSizeOf(record);
    }
    return heads;
}

// Splits the two-head stem at `stem` of the chord at `chord`; 1 when split,
// 0 when the stem or its chord does not allow it, -1 when the store failed.
int splitVoice(CScore& score, int chord, int stem)
{
    const std::vector<int> heads = stemHeads(score, stem);
    auto* old = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, stem));
    if (heads.size() != 2 || StemNoteCount(*old) != 2 ||
        (ChordAt(score, chord).m_bStems & 0x0F) >= kMostChordStems)
        return 0;
    const int beam = (old->m_bShape & kStemBeamed) != 0 ? beamOfStem(score, stem) : -1;
    std::vector<std::uint8_t> added = CopyStaveBytes(score, stem, kStemRecordSize);
    if (beam >= 0) {
        const std::vector<std::uint8_t> beamCopy =
            CopyStaveBytes(score, beam, RecordSizeOf(StaveBytes(score, 0, beam)));
        added.insert(added.end(), beamCopy.begin(), beamCopy.end());
    }
    NoteRecord& first = NoteView(StaveBytes(score, 0, heads[0]));
    NoteRecord& second = NoteView(StaveBytes(score, 0, heads[1]));
    first.m_bPlacement = static_cast<std::uint8_t>((first.m_bPlacement & ~kHeadSides) | kHeadLeft);
    second.m_bPlacement =
        static_cast<std::uint8_t>((second.m_bPlacement & ~kHeadSides) | kHeadRight);
    if (!InsertStaveBytes(score, heads[1], added))
        return -1;
    old = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, stem));
    auto* made = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, heads[1]));
    old->m_bShape = static_cast<std::uint8_t>((old->m_bShape & kStemKind) | kOneHeadUp);
    made->m_bShape = static_cast<std::uint8_t>((made->m_bShape & kStemKind) | kOneHeadDown);
    old->m_bVoice = static_cast<std::uint8_t>(old->m_bVoice & ~kPercussionVoice);
    SetNoteVoice(GetStaveHeader(score.GetContext(), 0), made, made->m_bVoice & ~kPercussionVoice);
    ChordRecord& record = ChordAt(score, chord);
    record.m_bStems = static_cast<std::uint8_t>(record.m_bStems + 1);
    record.m_Header.m_bFlags |= kObjSelected;
    return 1;
}

int splitVoicesStave(CScore& score, bool systemSelected, bool& failed)
{
    int split = 0;
    const std::vector<int> chords = StaveChordOffsets(score);
    // Later chords and stems first: a split moves only what follows it.
    for (auto chord = chords.rbegin(); chord != chords.rend(); ++chord) {
        const std::vector<int> stems = ChordStemOffsets(score, *chord);
        for (auto stem = stems.rbegin(); stem != stems.rend(); ++stem) {
            if (!systemSelected && !IsRecordMarked(StaveBytes(score, 0, *stem)))
                continue;
            const int result = splitVoice(score, *chord, *stem);
            if (result < 0) {
                failed = true;
                return split;
            }
            split += result;
        }
    }
    if (split > 0) {
        RefreshStaveMidi(score);
        if (CheckVoiceDurations(score, false, kColumnRelayout) < 0)
            failed = true;
    }
    return split;
}

} // namespace

int SplitSelectedVoices(CScore& score)
{
    bool failed = false;
    int split = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        split += splitVoicesStave(score, systemSelected, failed);
        return !failed;
    });
    return whole && !failed ? split : -1;
}
