// Vertical Alignment and Split Voices over the selection.

#include "notation_tools/chord_voice_commands.h"

#include "editops/note_voices.h"
#include "editops/stream_records.h"
#include "layout/chord_stem_order.h"
#include "layout/note_column_layout.h"
#include "layout/row_kinds.h"
#include "layout/selected_staves.h"
#include "layout/stave_records.h"
#include "notation_tools/stem_commands.h"
#include "platform/vov_document_block.h"
#include "selection/chord_move.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <climits>
#include <cstring>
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
// Both values are or-ed onto the two low bits kept by kStemKind, so a stem whose low bits are 2
// becomes 0x1A when its head goes up and 0x16 when it goes down.
constexpr std::uint8_t kOneHeadUp = 0x18;
constexpr std::uint8_t kOneHeadDown = 0x14;
// Byte 19's percussion bit, which a split stem loses.
constexpr std::uint8_t kPercussionVoice = 0x40;
constexpr int kChordSize = static_cast<int>(sizeof(ChordRecord));
constexpr int kStemRecordSize = static_cast<int>(sizeof(StemRecord));

// Works on the stave cursor 0 stands on, so it must run before the cursor moves on. Without a MIDI
// link it does nothing.
void refreshStaveMidi(CScore& score)
{
    ScoreContext* context = score.GetContext();
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0), GetSystemIndex(context, 0),
                              GetPageIndex(context, 0), GetScorePartIndex(context, 0));
}

int groupLength(CScore& score, int chord)
{
    const StaveSpan span = StaveSpanOf(score, 0);
    return GetChordSize(span.m_pStream + chord, span.m_nUsed - chord);
}

// The stems of the chord group at `chord`, in stream order.
std::vector<int> chordStems(CScore& score, int chord)
{
    std::vector<int> stems;
    // The span is looked up once and read through raw pointers, so nothing in the loop may insert
    // or delete records.
    const StaveSpan span = StaveSpanOf(score, 0);
    const int end = chord + groupLength(score, chord);
    for (int at = chord + ChordStemsStart(span.m_pStream + chord, span.m_nUsed - chord);
         at < end;) {
        const std::uint8_t* record = span.m_pStream + at;
        // A size below 8 cannot be a whole record. Stopping here also keeps a size of 0 from
        // holding the walk at the same offset for good.
        if (RecordSizeOf(record) < 8)
            break;
        if (IsTag(record, "stem"))
            stems.push_back(at);
        at += RecordSizeOf(record);
    }
    return stems;
}

// The chord records of cursor 0's stave, in stream order.
std::vector<int> staveChords(CScore& score)
{
    std::vector<int> chords;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsChordTag(record))
            chords.push_back(at);
        return !IsTag(record, "send");
    });
    return chords;
}

// Copies `bytes` into the stave in front of the record at `offset`; false
// when the stave cannot hold them.
bool insertBytes(CScore& score, int offset, const std::vector<std::uint8_t>& bytes)
{
    ScoreContext* context = score.GetContext();
    // InsertObjectSpace works at cursor 0's object, so the cursor has to be placed first.
    // Afterwards the record that stood at `offset`, and those behind it, lie bytes.size() further
    // on; offsets before it still hold.
    GoToObject(context, 0, offset);
    std::uint8_t* at = InsertObjectSpace(context, 0, static_cast<int>(bytes.size()));
    if (at == nullptr)
        return false;
    std::memcpy(at, bytes.data(), bytes.size());
    return true;
}

// Removes `count` bytes from `offset` on. What stood behind them moves down by that much, so
// callers must adjust or reread later offsets.
bool deleteBytes(CScore& score, int offset, int count)
{
    ScoreContext* context = score.GetContext();
    GoToObject(context, 0, offset);
    return DeleteObjectSpace(context, 0, count) != nullptr;
}

// The bytes are copied out of the stave, so they outlive the edits that follow. A count of 0 gives
// an empty vector, which joinChords takes to mean that the two chords touch.
std::vector<std::uint8_t> copyBytes(CScore& score, int offset, int count)
{
    const std::uint8_t* from = StaveBytes(score, 0, offset);
    return {from, from + count};
}

// The reference points into the stave's own bytes; take it again after an insert or delete instead
// of keeping it across one.
ChordRecord& chordAt(CScore& score, int offset)
{
    return *reinterpret_cast<ChordRecord*>(StaveBytes(score, 0, offset));
}

// ---- Joining --------------------------------------------------------------------

// A chord as the join sees it: the extent of its selected stems and the
// narrowest of them.
struct JoinCandidate {
    int nOffset = -1;
    bool bGrace = false;
    bool bSelected = false;
    // This counts all the chord's stems, while `extent` and `nNarrowest` cover just the selected
    // ones, so the size limit in mayJoin holds for the whole joined chord.
    int nStems = 0;
    LRect extent{};
    int nNarrowest = 0;
};

JoinCandidate judgeChord(CScore& score, int chord, bool systemSelected)
{
    JoinCandidate c;
    c.nOffset = chord;
    const std::uint8_t* record = StaveBytes(score, 0, chord);
    c.bGrace = IsTag(record, "grcn");
    c.nStems = reinterpret_cast<const ChordRecord*>(record)->m_bStems & 0x0F;
    for (const int stem : chordStems(score, chord)) {
        const VovObject& object = *StaveRecord(score, 0, stem);
        // With the whole system selected, the marks of single stems do not matter. Otherwise a
        // chord without a marked stem leaves with bSelected false and an empty extent.
        if (!systemSelected && (object.m_bFlags & kObjSelected) == 0)
            continue;
        const LRect box = BoxOf(object);
        const int width = static_cast<int>(box.right - box.left);
        if (!c.bSelected) {
            c.extent = box;
            c.nNarrowest = width;
        } else {
            c.extent = {std::min(c.extent.left, box.left), std::min(c.extent.top, box.top),
                        std::max(c.extent.right, box.right), std::max(c.extent.bottom, box.bottom)};
            c.nNarrowest = std::min(c.nNarrowest, width);
        }
        c.bSelected = true;
    }
    return c;
}

bool standClose(const JoinCandidate& a, const JoinCandidate& b, int tolerance)
{
    // With a tolerance given, just the gap from a's right edge to b's left edge counts: a ending
    // at 100 and b starting at 112 are close for a tolerance of 12, but not for 11. Overlapping
    // chords give a negative gap and pass.
    if (tolerance > 0)
        return b.extent.left - a.extent.right <= tolerance;
    // Without a tolerance, the reach is two and a quarter times the narrowest selected stem, the
    // quarter rounded down. A width of 10 gives 2 + 20 = 22, and the extents must come strictly
    // nearer than that, whichever of the two stands further left.
    const int m = std::min(a.nNarrowest, b.nNarrowest);
    const int v = m / 4 + 2 * m;
    return a.extent.left - v < b.extent.right && b.extent.left < a.extent.right + v;
}

bool mayJoin(const JoinCandidate& a, const JoinCandidate& b, int tolerance)
{
    // standClose comes last because the extents mean something only when both chords have a
    // selected stem. A grace chord joins just another grace chord.
    return a.bGrace == b.bGrace && a.bSelected && b.bSelected &&
           a.nStems + b.nStems <= kMostChordStems && standClose(a, b, tolerance);
}

// Joins chord b into chord a, which stands before it; false when the store
// failed.
bool joinChords(CScore& score, int a, int b)
{
    const int aEnd = a + groupLength(score, a);
    // Whatever lies between the chords is moved in front of a, so that b's stems follow a's
    // directly. With a at 100, 60 bytes long, and b at 180, the 20 bytes at 160 go to 100: a moves
    // to 120 and ends at 180. The deletion and the insertion cancel out for b, whose offset stays
    // valid.
    const std::vector<std::uint8_t> between = copyBytes(score, aEnd, b - aEnd);
    if (!between.empty() && (!deleteBytes(score, aEnd, static_cast<int>(between.size())) ||
                             !insertBytes(score, a, between)))
        return false;
    a += static_cast<int>(between.size());
    // b's chord record, with any arpeggio of its own, goes; its stems stay
    // where they are, now behind a's.
    const StaveSpan span = StaveSpanOf(score, 0);
    // The head's length, b's box and its stem count are all read before the deletion, which takes
    // the record they come from.
    const int head = ChordStemsStart(span.m_pStream + b, span.m_nUsed - b);
    const LRect bBox = BoxOf(*StaveRecord(score, 0, b));
    const int bStems = chordAt(score, b).m_bStems & 0x0F;
    if (head <= 0 || !deleteBytes(score, b, head))
        return false;
    ChordRecord& joined = chordAt(score, a);
    // The stem count is the low half of the byte and the high half belongs to a: 0x32 joined with
    // a chord of two stems becomes 0x34. mayJoin has already held the sum to kMostChordStems.
    joined.m_bStems =
        static_cast<std::uint8_t>((joined.m_bStems & 0xF0) + (joined.m_bStems & 0x0F) + bStems);
    // Without this option the stems stay where they are drawn and a's box just grows to take in
    // b's. With it the joined column is laid out first and its stems are sorted after that; a
    // negative result from either counts as a failure.
    if ((g_VovDocBlock.OptionWord2() & kDocOpt2AlignJoinedVoices) == 0) {
        SetChordBoxToUnion(StaveBytes(score, 0, a), bBox);
        return true;
    }
    return LayoutNoteColumn(score, a, kColumnRelayout, 0, 0) >= 0 && SortChordStems(score, a) >= 0;
}

int joinStave(CScore& score, int tolerance, bool systemSelected, bool& failed)
{
    int joined = 0;
    // Each join moves the records after it: the chords are read again, and
    // the joined chord is compared with the next.
    for (std::size_t from = 0;;) {
        const std::vector<int> chords = staveChords(score);
        bool done = true;
        for (std::size_t n = from; n + 1 < chords.size(); ++n) {
            const JoinCandidate a = judgeChord(score, chords[n], systemSelected);
            const JoinCandidate b = judgeChord(score, chords[n + 1], systemSelected);
            if (!mayJoin(a, b, tolerance))
                continue;
            if (!joinChords(score, a.nOffset, b.nOffset)) {
                failed = true;
                return joined;
            }
            ++joined;
            // b's record is gone, so index n still names the joined chord and n + 1 the one after
            // it. Of chords A, B and C, once A and B are joined the next round judges AB, with its
            // wider extent, against C. Pairs before n were already turned down and are not tried
            // again.
            from = n;
            done = false;
            break;
        }
        if (done)
            break;
    }
    if (joined > 0)
        refreshStaveMidi(score);
    return joined;
}

// ---- Splitting chords ----------------------------------------------------------

// Splits the chord at `chord` at its first marked stem after the first; the
// new chord's offset, 0 when no stem asks for it, -1 when the store failed.
int splitAtMarkedStem(CScore& score, int chord)
{
    const std::vector<int> stems = chordStems(score, chord);
    // The search starts at the second stem, as a split at the first would leave the old chord
    // empty. A mark on the first stem alone therefore gives 0.
    std::size_t at = 1;
    while (at < stems.size() && !IsRecordMarked(StaveBytes(score, 0, stems[at])))
        ++at;
    if (at >= stems.size())
        return 0;
    const int stem = stems[at];
    // The new chord starts as a copy of the old record alone, without anything else that stands
    // before the first stem. It then gets its own stem count, no selection mark, no anchor shift
    // and the box of its first stem.
    std::vector<std::uint8_t> record = copyBytes(score, chord, kChordSize);
    auto& split = *reinterpret_cast<ChordRecord*>(record.data());
    split.m_bStems = static_cast<std::uint8_t>(stems.size() - at);
    split.m_Header.m_bFlags = static_cast<std::uint8_t>(split.m_Header.m_bFlags & ~kObjSelected);
    split.m_Header.m_nAnchorDx = 0;
    split.m_Header.m_rcBox = StaveRecord(score, 0, stem)->m_rcBox;
    // The two counts share out the stems: of five with the third marked, `at` is 2, so two stay
    // and three go to the new chord. Both counts must be right before the layouts below read the
    // chords.
    chordAt(score, chord).m_bStems = static_cast<std::uint8_t>(at);
    // The record goes in front of the marked stem, so from here on `stem` is the offset of the new
    // chord, and that is what the function returns.
    if (!insertBytes(score, stem, record))
        return -1;
    if (LayoutNoteColumn(score, chord, kColumnRelayout, 0, 0) < 0)
        return -1;
    // The old chord is laid out first, as its right edge is where the new one is to begin. `split`
    // is still the local copy, with the stem's box from before the layout: a right edge of 300 and
    // a stem left of 260 move the new chord by 40.
    const int dx = StaveRecord(score, 0, chord)->m_rcBox.right - split.m_Header.m_rcBox.left;
    LRect moved;
    MoveChordBy(score, 0, stem, dx, 0, moved);
    if (LayoutNoteColumn(score, stem, kColumnRelayout, 0, 0) < 0)
        return -1;
    return stem;
}

int splitStave(CScore& score, bool& failed)
{
    int made = 0;
    const std::vector<int> chords = staveChords(score);
    // Later chords first: a split moves only what follows it.
    for (auto it = chords.rbegin(); it != chords.rend(); ++it) {
        // The new chord is split again until no later stem is marked. Four stems with the second
        // and fourth marked become one, then two, then one: the first call parts 1 from 2-3-4, the
        // second parts 2-3 from 4, and the third returns 0.
        for (int chord = *it; chord > 0;) {
            chord = splitAtMarkedStem(score, chord);
            if (chord < 0) {
                failed = true;
                return made;
            }
            made += chord > 0 ? 1 : 0;
        }
    }
    if (made > 0) {
        if (IMidiLink* link = GetMidiLink())
            link->RebuildMidi(score.GetContext(), 0, 256);
    }
    return made;
}

// ---- Splitting voices ----------------------------------------------------------

// The beam record of the stem at `stem`: the "beam" or "bea~" after it,
// past any tuplet records; -1 when none.
int beamOfStem(CScore& score, int stem)
{
    // Tuplet records may stand between a stem and its beam and are stepped over; a record of any
    // other kind means that the stem has no beam record here.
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
    // The heads found in the stream and the stem's own note count must both say two, and the chord
    // must have room for one more stem. These checks come before the first change, so a result of
    // 0 leaves the chord as it was.
    if (heads.size() != 2 || StemNoteCount(*old) != 2 ||
        (chordAt(score, chord).m_bStems & 0x0F) >= kMostChordStems)
        return 0;
    const int beam = (old->m_bShape & kStemBeamed) != 0 ? beamOfStem(score, stem) : -1;
    // A stem record is copied, together with its beam record if it has one, to stand in front of
    // the second head. The first head stays with the old stem, and the copied beam record carries
    // the same contents as the old one.
    std::vector<std::uint8_t> added = copyBytes(score, stem, kStemRecordSize);
    if (beam >= 0) {
        const std::vector<std::uint8_t> beamCopy =
            copyBytes(score, beam, RecordSizeOf(StaveBytes(score, 0, beam)));
        added.insert(added.end(), beamCopy.begin(), beamCopy.end());
    }
    std::uint8_t* first = StaveBytes(score, 0, heads[0]);
    std::uint8_t* second = StaveBytes(score, 0, heads[1]);
    // The heads are turned before the insertion, while their offsets and pointers still hold. The
    // two side bits are cleared first so that the old side cannot mix with the new; the other six
    // bits stay.
    first[10] = static_cast<std::uint8_t>((first[10] & ~kHeadSides) | kHeadLeft);
    second[10] = static_cast<std::uint8_t>((second[10] & ~kHeadSides) | kHeadRight);
    if (!insertBytes(score, heads[1], added))
        return -1;
    // The stems are looked up again after the insertion. The old one stands before the inserted
    // bytes and keeps its offset; the new one now lies where the second head was.
    old = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, stem));
    auto* made = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, heads[1]));
    old->m_bShape = static_cast<std::uint8_t>((old->m_bShape & kStemKind) | kOneHeadUp);
    made->m_bShape = static_cast<std::uint8_t>((made->m_bShape & kStemKind) | kOneHeadDown);
    old->m_bVoice = static_cast<std::uint8_t>(old->m_bVoice & ~kPercussionVoice);
    // Both stems end up with the voice byte they shared, less the percussion bit; for the new stem
    // it is set through SetNoteVoice with the stave's header.
    SetNoteVoice(GetStaveHeader(score.GetContext(), 0), made, made->m_bVoice & ~kPercussionVoice);
    ChordRecord& record = chordAt(score, chord);
    record.m_bStems = static_cast<std::uint8_t>(record.m_bStems + 1);
    record.m_Header.m_bFlags |= kObjSelected;
    return 1;
}

int splitVoicesStave(CScore& score, bool systemSelected, bool& failed)
{
    int split = 0;
    const std::vector<int> chords = staveChords(score);
    // Later chords and stems first: a split moves only what follows it.
    for (auto chord = chords.rbegin(); chord != chords.rend(); ++chord) {
        const std::vector<int> stems = chordStems(score, *chord);
        // Stems are taken from the list read before any split, so going backwards keeps the
        // offsets still to come valid. Stems made by a split are not in the list and are not split
        // again.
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
        // The MIDI data is refreshed and the voice durations are checked once, after all splits of
        // the stave. A failed check sets `failed`, but the splits stay in the stave.
        refreshStaveMidi(score);
        if (CheckVoiceDurations(score, false, kColumnRelayout) < 0)
            failed = true;
    }
    return split;
}

} // namespace

int SetChordBoxToUnion(std::uint8_t* chord, const LRect& rect)
{
    // The box can only grow: a chord from 10 to 50 united with a rectangle from 40 to 80 spans 10
    // to 80. A null pointer or a record that is not a chord returns 0 and changes nothing.
    if (chord == nullptr || !IsChordTag(chord))
        return 0;
    auto& record = *reinterpret_cast<VovObject*>(chord);
    const LRect box = BoxOf(record);
    StoreBox(record, {std::min(box.left, rect.left), std::min(box.top, rect.top),
                      std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)});
    return 1;
}

// Counting also changes the selection: one marked stem gets its whole chord marked, which the join
// and split that follow in AlignSelectedChords rely on. The first selected system ends the walk
// and gives INT_MAX, so callers must not add to the result.
int CountSelectedChords(CScore& score)
{
    int count = 0;
    bool wholeSystem = false;
    ForEachSelectedStave(score, [&](bool systemSelected) {
        if (systemSelected) {
            wholeSystem = true;
            return false;
        }
        for (const int chord : staveChords(score)) {
            const std::vector<int> stems = chordStems(score, chord);
            const bool held = std::any_of(stems.begin(), stems.end(), [&](int stem) {
                return IsRecordMarked(StaveBytes(score, 0, stem));
            });
            if (!held)
                continue;
            for (const int stem : stems)
                StaveRecord(score, 0, stem)->m_bFlags |= kObjSelected;
            ++count;
        }
        return true;
    });
    return wholeSystem ? INT_MAX : count;
}

int JoinSelectedChords(CScore& score, int tolerance)
{
    bool failed = false;
    int joined = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        joined += joinStave(score, tolerance, systemSelected, failed);
        return !failed;
    });
    // -1 covers both a failed join and a walk that did not finish. Joins made before that stay in
    // the score.
    return whole && !failed ? joined : -1;
}

int SplitSelectedChord(CScore& score)
{
    bool failed = false;
    int made = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        // A selected system is refused and ends the walk with -1; staves already split before it
        // stay split.
        if (systemSelected) {
            failed = true;
            return false;
        }
        made += splitStave(score, failed);
        return !failed;
    });
    return whole && !failed ? made : -1;
}

int AlignSelectedChords(CScore& score)
{
    const int chords = CountSelectedChords(score);
    // A selected system counts as INT_MAX and so goes to the join. The 0 picks the closeness rule
    // based on stem width.
    if (chords >= 2)
        return JoinSelectedChords(score, 0);
    // The count has just marked every stem of this one chord, so the split takes it apart
    // completely: a chord of four stems with one marked becomes four chords, and the result is 3.
    if (chords == 1)
        return SplitSelectedChord(score);
    return 0;
}

int SplitSelectedVoices(CScore& score)
{
    bool failed = false;
    int split = 0;
    // Unlike the alignment, this marks nothing beforehand, so in a chord with one marked stem just
    // that stem is split, unless the whole system is selected.
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        split += splitVoicesStave(score, systemSelected, failed);
        return !failed;
    });
    return whole && !failed ? split : -1;
}
