// Vertical Alignment over the selection: chords joined and split.

#include "editops/stream_records.h"
#include "layout/chord_stem_order.h"
#include "layout/note_column_layout.h"
#include "layout/row_kinds.h"
#include "layout/selected_staves.h"
#include "layout/stave_records.h"
#include "notation_tools/chord_voice_commands.h"
#include "notation_tools/stave_edits.h"
#include "platform/vov_document_block.h"
#include "selection/chord_move.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_cursors.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

constexpr int kChordSize = static_cast<int>(sizeof(ChordRecord));

// ---- Joining --------------------------------------------------------------------

// A chord as the join sees it: the extent of its selected stems and the
// narrowest of them.
struct JoinCandidate {
    int nOffset = -1;
    bool bGrace = false;
    bool bSelected = false;
    int nStems = 0;
    LRect extent{};
    int nNarrowest = 0;
};

// Marks every stem of the chord when one of them is marked; whether one was.
// `stems` as read from the span: each stem group lies whole within it.
bool markHeldChord(const StaveSpan& span, const std::vector<int>& stems)
{
    const bool held = std::any_of(stems.begin(), stems.end(),
                                  [&](int stem) { return IsRecordMarked(span.m_pStream + stem); });
    if (held)
        for (const int stem : stems)
            reinterpret_cast<VovObject*>(span.m_pStream + stem)->m_bFlags |= kObjSelected;
    return held;
}

// `span`: cursor 0's stave, which judging changes in no record's size.
// `completeHeld`: a chord holding a marked stem is first marked whole.
// `stems`: room for the chord's stem offsets, kept from chord to chord.
JoinCandidate judgeChord(const StaveSpan& span, int chord, bool systemSelected, bool completeHeld,
                         std::vector<int>& stems)
{
    JoinCandidate c;
    c.nOffset = chord;
    const std::uint8_t* record = SpanBytes(span, chord);
    c.bGrace = IsTag(record, "grcn");
    c.nStems = reinterpret_cast<const ChordRecord*>(record)->m_bStems & 0x0F;
    ReadChordStemOffsets(span, chord, stems);
    if (completeHeld && !systemSelected)
        markHeldChord(span, stems);
    for (const int stem : stems) {
        const VovObject& object = *reinterpret_cast<const VovObject*>(span.m_pStream + stem);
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
    if (tolerance > 0)
        return b.extent.left - a.extent.right <= tolerance;
    const int m = std::min(a.nNarrowest, b.nNarrowest);
    const int v = m / 4 + 2 * m;
    return a.extent.left - v < b.extent.right && b.extent.left < a.extent.right + v;
}

bool mayJoin(const JoinCandidate& a, const JoinCandidate& b, int tolerance)
{
    return a.bGrace == b.bGrace && a.bSelected && b.bSelected &&
           a.nStems + b.nStems <= kMostChordStems && standClose(a, b, tolerance);
}

// Joins chord b into chord a, which stands before it; false when the store
// failed.
bool joinChords(CScore& score, int a, int b)
{
    const int aEnd = a + ChordGroupLength(score, a);
    const std::vector<std::uint8_t> between = CopyStaveBytes(score, aEnd, b - aEnd);
    if (!between.empty() && (!DeleteStaveBytes(score, aEnd, static_cast<int>(between.size())) ||
                             !InsertStaveBytes(score, a, between)))
        return false;
    a += static_cast<int>(between.size());
    // b's chord record, with any arpeggio of its own, goes; its stems stay
    // where they are, now behind a's.
    const StaveSpan span = StaveSpanOf(score, 0);
    const int head = ChordStemsStart(span.m_pStream + b, span.m_nUsed - b);
    const LRect bBox = BoxOf(*StaveRecord(score, 0, b));
    const int bStems = ChordAt(score, b).m_bStems & 0x0F;
    if (head <= 0 || !DeleteStaveBytes(score, b, head))
        return false;
    ChordRecord& joined = ChordAt(score, a);
    joined.m_bStems =
        static_cast<std::uint8_t>((joined.m_bStems & 0xF0) + (joined.m_bStems & 0x0F) + bStems);
    if ((g_VovDocBlock.OptionWord2() & kDocOpt2AlignJoinedVoices) == 0) {
        SetChordBoxToUnion(StaveBytes(score, 0, a), bBox);
        return true;
    }
    return LayoutNoteColumn(score, a, kColumnRelayout, 0, 0) >= 0 && SortChordStems(score, a) >= 0;
}

int joinStave(CScore& score, int tolerance, bool systemSelected, bool completeHeld, bool& failed)
{
    int joined = 0;
    std::vector<int> stems;
    // The chords are read once: the watch moves their offsets with every
    // join's edits, and the second chord of a join, whose record goes, falls
    // to -1.
    CStaveOffsetWatch chords(GetScoreCursor(score.GetContext(), 0)->m_ahBlock[CD_STAVE]);
    const std::vector<int> read = StaveChordOffsets(score);
    for (const int chord : read)
        chords.Add(chord);
    const int count = static_cast<int>(read.size());
    // Each chord is judged once: the second of a pair is the first of the
    // next; a joined chord is judged again against the one after.
    // The stave is looked up again only after a join has changed it.
    StaveSpan span = StaveSpanOf(score, 0);
    int first = 0;
    JoinCandidate a;
    if (count > 0)
        a = judgeChord(span, chords.At(first), systemSelected, completeHeld, stems);
    for (int n = 1; n < count; ++n) {
        if (chords.At(n) < 0)
            continue;
        const JoinCandidate b = judgeChord(span, chords.At(n), systemSelected, completeHeld, stems);
        if (!mayJoin(a, b, tolerance)) {
            a = b;
            first = n;
            continue;
        }
        if (!joinChords(score, a.nOffset, b.nOffset)) {
            failed = true;
            return joined;
        }
        ++joined;
        span = StaveSpanOf(score, 0);
        a = judgeChord(span, chords.At(first), systemSelected, completeHeld, stems);
    }
    if (joined > 0)
        RefreshStaveMidi(score);
    return joined;
}

// ---- Splitting chords ----------------------------------------------------------

// Splits the chord at `chord` at its first marked stem after the first; the
// new chord's offset, 0 when no stem asks for it, -1 when the store failed.
int splitAtMarkedStem(CScore& score, int chord)
{
    const std::vector<int> stems = ChordStemOffsets(score, chord);
    std::size_t at = 1;
    while (at < stems.size() && !IsRecordMarked(StaveBytes(score, 0, stems[at])))
        ++at;
    if (at >= stems.size())
        return 0;
    const int stem = stems[at];
    std::vector<std::uint8_t> record = CopyStaveBytes(score, chord, kChordSize);
    auto& split = *reinterpret_cast<ChordRecord*>(record.data());
    split.m_bStems = static_cast<std::uint8_t>(stems.size() - at);
    split.m_Header.m_bFlags = static_cast<std::uint8_t>(split.m_Header.m_bFlags & ~kObjSelected);
    split.m_Header.m_nAnchorDx = 0;
    split.m_Header.m_rcBox = StaveRecord(score, 0, stem)->m_rcBox;
    ChordAt(score, chord).m_bStems = static_cast<std::uint8_t>(at);
    if (!InsertStaveBytes(score, stem, record))
        return -1;
    if (LayoutNoteColumn(score, chord, kColumnRelayout, 0, 0) < 0)
        return -1;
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
    const std::vector<int> chords = StaveChordOffsets(score);
    // Later chords first: a split moves only what follows it.
    for (auto it = chords.rbegin(); it != chords.rend(); ++it) {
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

} // namespace

int SetChordBoxToUnion(std::uint8_t* chord, const LRect& rect)
{
    if (chord == nullptr || !IsChordTag(chord))
        return 0;
    auto& record = *reinterpret_cast<VovObject*>(chord);
    const LRect box = BoxOf(record);
    StoreBox(record, {std::min(box.left, rect.left), std::min(box.top, rect.top),
                      std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)});
    return 1;
}

int CountSelectedChords(CScore& score)
{
    int count = 0;
    bool wholeSystem = false;
    ForEachSelectedStave(score, [&](bool systemSelected) {
        if (systemSelected) {
            wholeSystem = true;
            return false;
        }
        for (const int chord : StaveChordOffsets(score)) {
            count += markHeldChord(StaveSpanOf(score, 0), ChordStemOffsets(score, chord)) ? 1 : 0;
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
        joined += joinStave(score, tolerance, systemSelected, false, failed);
        return !failed;
    });
    return whole && !failed ? joined : -1;
}

int JoinHeldChords(CScore& score, int tolerance)
{
    bool failed = false;
    int joined = 0;
    // As CountSelectedChords, which stops at the first selected system.
    bool completeHeld = true;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        completeHeld = completeHeld && !systemSelected;
        joined += joinStave(score, tolerance, systemSelected, completeHeld, failed);
        return !failed;
    });
    return whole && !failed ? joined : -1;
}

int SplitSelectedChord(CScore& score)
{
    bool failed = false;
    int made = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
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
    if (chords >= 2)
        return JoinSelectedChords(score, 0);
    if (chords == 1)
        return SplitSelectedChord(score);
    return 0;
}
