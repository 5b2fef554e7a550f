/*
 * Turns one measure of a stave's record stream into a MeasureBuffer: a header plus columns for its
 * chords, with slots for their stems. CollectMeasure finds the opening barline, loads the state
 * stored on its event and feeds the records up to the closing barline to a Collector. Marks met
 * before a chord wait in the Collector until the next column takes them; those left over go to the
 * header. storeMeasureData then writes the end state to the closing event, where the following
 * measure finds its start state. Beam sides and durations come last, when the stems have their
 * final slots.
 */
#include "midi/conversion/measure_collection.h"

#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/staff_state.h"
#include "midi/conversion/stem_codes.h"
#include "midi/conversion/stem_duration.h"
#include "platform/vov_document_tables.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/tagged_cursors.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::uint8_t kChangedFlag = 0x08;     // header flag bit 3: changed by an edit
constexpr std::uint8_t kExplicitVoice = 0x40;   // stem byte 19: the voice is the stem's lane
constexpr std::uint8_t kArpeggioStem = 0x80;    // stem byte 27: the stem is arpeggiated
constexpr std::uint8_t kGlissandoStart = 0x80;  // stem byte 28
constexpr std::uint8_t kGlissandoEnd = 0xC0;    // stem byte 28
constexpr std::uint8_t kOtherBeamSide = 0x08;   // stem byte 29: the beam lies on the other side
constexpr std::uint8_t kTieStart = 0x80;        // note byte 11: tied to the next note
constexpr std::uint8_t kSlurNoValue = 0x80;     // slur byte 19: no legato extension
constexpr std::uint8_t kTrillAccidental = 0x06; // trill line byte 18 bits 1, 2
constexpr std::uint8_t kTrillLineMark = 0x18;   // bits 3, 4 of a column's trill-line byte
constexpr int kAllVoices = kConversionVoices;   // a voice byte from this on means every voice
// Kinds 11 and 12 both raise an accent in collectDynamics, but collectNote looks up the velocity
// of kind 12 for either.
constexpr int kAccentKind = 12;                 // dynamics kind whose velocity accents use
constexpr int kRepeatLastMeasure = 10;          // "repe" kind
constexpr std::uint8_t kArpeggioDownward = 1;   // arpeggio byte 20

// Includes "sbeg" because it can open a measure and ends an arpeggio scan. CollectMeasure tests
// for the closing barline itself, with "barl" and "send" alone.
bool isBarline(std::uint32_t tag)
{
    return tag == ObjTag("barl") || tag == ObjTag("sbeg") || tag == ObjTag("send");
}

// The voices a voice byte names: one, or all four from 4 on.
std::uint8_t voiceMask(int voice)
{
    // Voice 2 gives 0x04. Callers cast voice fields to std::uint8_t first, so a -1 would arrive as
    // 255 and select all voices too.
    return voice >= 0 && voice < kAllVoices ? static_cast<std::uint8_t>(1u << voice) : 0x0F;
}

// The handle of the measure event a barline, "sbeg" or "send" keeps.
std::uint16_t eventOf(const std::uint8_t* record)
{
    return RecordView<StaveEdgeRecord>(record).m_wMidiHandle;
}

// Working state for one measure, built anew by CollectMeasure. Records must arrive in stream
// order: a chord record opens the column, a stem takes a slot in it, and notes, beams and tuplets
// attach to the stem taken last.
struct Collector {
    ScoreContext* context;
    ScoreHeader* header;
    int cursor;
    std::uint8_t* stream;
    MeasureBuffer& buffer;
    // Starts as a copy of the header's startState and is stepped record by record; its value at
    // the closing barline becomes endState.
    StaffState state;

    // Points into buffer.columns and is null until the first chord, so code that needs a column
    // must test it.
    ChordColumn* column = nullptr; // the open column
    StemSlot* stem = nullptr;      // the stem notes and attachments belong to
    // Marks met since the previous chord.
    std::int32_t dynamicsMark = 0;
    std::int32_t pedalMark = 0;
    std::int32_t crescWord = 0;
    std::array<HairpinMarks, kConversionVoices> hairpins{};
    std::uint8_t hairpinStartsSeen = 0; // once per voice and measure
    std::uint8_t hairpinEndsSeen = 0;
    // A mark sets accentPending, which waits for a chord; openColumn moves it to columnAccented,
    // so one accent covers the notes of one column.
    bool accentPending = false;
    bool columnAccented = false;
    // Unlike the marks above, these last: openColumn copies them into the columns opened while the
    // line runs, and endTrill clears them.
    std::array<std::uint8_t, kConversionVoices> trillLine{};
    std::array<std::uint8_t, kConversionVoices> trillMode{};

    MeasureHeader& head() { return buffer.header; }

    std::uint8_t slurTopValue(int voice) const
    {
        // slurTop counts open slurs and may pass kSlurStackDepth. The stack is a ring, so the
        // modulo still finds the newest value; with one slur open that is entry 0, and with none
        // the result is 0.
        const int top = buffer.header.slurTop[static_cast<std::size_t>(voice)];
        if (top <= 0)
            return 0;
        return buffer.header.slurs[static_cast<std::size_t>(voice)]
                                  [static_cast<std::size_t>((top - 1) % kSlurStackDepth)];
    }

    bool openColumn(std::int32_t at, bool grace)
    {
        // A column that got no stem is used again instead of counted, so chords without stems do
        // not use up the buffer. When a new column is needed and the buffer is full, the whole
        // measure fails.
        if (column == nullptr || column->stemCount > 0) {
            if (head().columnCount == kMeasureColumns)
                return false;
            column = &buffer.columns[static_cast<std::size_t>(head().columnCount++)];
        }
        *column = ChordColumn{};
        // The old stem belongs to the previous chord; without this, notes or beams met before the
        // next stem would be added to it.
        stem = nullptr;
        column->chordOffset = at;
        column->grace = grace ? 1 : 0;
        column->clef = state.clef;
        column->key = static_cast<std::uint8_t>(state.key);
        column->numerator = state.numerator;
        column->log2Denominator = state.log2Denominator;
        column->dynamicsMark = dynamicsMark;
        column->pedalMark = pedalMark;
        column->crescWord = crescWord;
        column->octaveLines = state.octaveLines;
        column->hairpins = hairpins;
        for (int v = 0; v < kConversionVoices; ++v)
            column->slurValue[static_cast<std::size_t>(v)] = slurTopValue(v);
        column->trillLine = trillLine;
        column->trillMode = trillMode;
        // This column has taken these marks over, so they are reset to keep the next one from
        // getting them again. Slur values, octave lines and trill lines are left alone because
        // they span several chords.
        dynamicsMark = pedalMark = crescWord = 0;
        hairpins = {};
        columnAccented = accentPending;
        accentPending = false;
        return true;
    }

    // The staff positions of the arpeggiated notes of the chord after the
    // arpeggio at `at` in `bytes`; the partner stave's notes enter as `value`.
    void addArpeggioNotes(const std::uint8_t* bytes, std::int32_t at, bool own, int value)
    {
        // Appends to the list and leaves clearing to collectArpeggio, which calls this once for
        // its own stave and perhaps again for the partner.
        ArpeggioNotes& list = column->arpeggio;
        // Follows the latest stem: a note counts when the stem in front of it has the arpeggio
        // bit. Once the list holds kArpeggioNotes entries, further notes are dropped without
        // failing the measure.
        bool marked = false;
        // Starts behind the arpeggio record and runs to the next chord, grace chord or barline, or
        // to the zero size that ends the stream.
        for (at += RecordSizeOf(bytes + at); RecordSizeOf(bytes + at) != 0;
             at += RecordSizeOf(bytes + at)) {
            const std::uint32_t tag = TagValueOf(bytes + at);
            if (tag == ObjTag("vrte") || tag == ObjTag("grcn") || isBarline(tag))
                break;
            if (tag == ObjTag("stem"))
                marked = (StemView(bytes + at).m_bArpeggio & kArpeggioStem) != 0;
            else if (tag == ObjTag("not~") && marked && list.count < kArpeggioNotes)
                list.positions[static_cast<std::size_t>(list.count++)] =
                    static_cast<std::int16_t>(own ? NoteView(bytes + at).m_bPosition : value);
        }
    }

    // Has to run before the chord's stems are collected, since collectStem reads hasArpeggio when
    // it marks a slot as arpeggiated. For the same reason it looks ahead in the stream for the
    // notes instead of waiting for them.
    void collectArpeggio(std::int32_t at)
    {
        if (column == nullptr)
            return;
        const ArpeggioRecord& arpeggio = ArpeggioView(stream + at);
        column->arpeggio = ArpeggioNotes{};
        column->arpeggio.spread = arpeggio.m_bDefault;
        addArpeggioNotes(stream, at, true, 0);
        // The other half lies in the neighbouring stave; finding it takes the
        // work cursor, so a collection in the work cursor leaves it out.
        IScoreHost* host = context != nullptr ? FindScoreHostOfContext(context) : nullptr;
        if (arpeggio.m_bFirstStave != arpeggio.m_bLastStave && host != nullptr &&
            cursor != kWorkCursor) {
            CArpeggioCursor own(host, cursor, at);
            CArpeggioCursor partner;
            if (own.FindPartnerArpeggio(partner, 0)) {
                // The partner's notes share one value in place of their positions: 0 when this
                // stave is the first, -1 otherwise. With own positions 3 and 7 and two partner
                // notes entered as -1, the ascending order is -1, -1, 3, 7.
                const bool first = GetStaveIndex(context, cursor) == arpeggio.m_bFirstStave;
                addArpeggioNotes(GetObjectStream(context, kWorkCursor), partner.GetPos(), false,
                                 first ? 0 : -1);
            }
        }
        ArpeggioNotes& list = column->arpeggio;
        auto* begin = list.positions.begin();
        auto* end = begin + list.count;
        // Sorts the notes of both staves together, so it has to follow both addArpeggioNotes
        // calls. Downward, the four notes of the example above come out as 7, 3, -1, -1.
        if (arpeggio.m_bStyle == kArpeggioDownward)
            std::sort(begin, end, [](std::int16_t a, std::int16_t b) { return a > b; });
        else
            std::sort(begin, end);
        column->hasArpeggio = true;
    }

    // Takes a slot for the stem at `at`; false for a 9th stem.
    bool collectStem(std::int32_t at)
    {
        if (column == nullptr)
            return true; // a stem outside a chord is not music
        const StemRecord& record = StemView(stream + at);
        int slot = -1;
        const int lane = record.m_bVoice & ~kExplicitVoice;
        // The lane names a slot when the flag is set and the lane is below kColumnStems: 0x42 asks
        // for slot 2, while 0x02 takes the first free slot.
        const bool explicitVoice = (record.m_bVoice & kExplicitVoice) != 0 && lane < kColumnStems;
        if (explicitVoice) {
            // A slot is free while its stemOffset is 0. This works because a stem lies behind the
            // opening barline, so its own offset is above 0.
            int last = kColumnStems - 1;
            while (last >= 0 && column->stems[static_cast<std::size_t>(last)].stemOffset == 0)
                --last;
            // A filled lane is freed by moving it and the slots above it up by one, highest first
            // so that nothing is overwritten before it is copied. With slots 0 to 2 filled and
            // lane 1 wanted, 2 goes to 3, 1 goes to 2 and the new stem takes 1. If the last slot
            // is filled there is no room to move, and the measure fails.
            if (column->stems[static_cast<std::size_t>(lane)].stemOffset != 0) {
                if (last == kColumnStems - 1)
                    return false;
                for (int s = last; s >= lane; --s)
                    column->stems[static_cast<std::size_t>(s + 1)] =
                        column->stems[static_cast<std::size_t>(s)];
            }
            slot = lane;
        } else {
            for (int s = 0; s < kColumnStems && slot < 0; ++s)
                if (column->stems[static_cast<std::size_t>(s)].stemOffset == 0)
                    slot = s;
            if (slot < 0)
                return false;
        }
        StemSlot& taken = column->stems[static_cast<std::size_t>(slot)];
        taken = StemSlot{};
        taken.stemOffset = at;
        const int value = record.m_bValue & kStemValueMask;
        taken.noteValue = static_cast<std::uint8_t>(value);
        // Values up to 4 have no flags; 5 gives one and 7 gives three.
        taken.flagCount = static_cast<std::uint8_t>(value > 4 ? value - 4 : 0);
        taken.glissando = record.m_bGlissando == kGlissandoStart ? 1
                          : record.m_bGlissando == kGlissandoEnd ? 2
                                                                 : 0;
        taken.arpeggiated = column->hasArpeggio && (record.m_bArpeggio & kArpeggioStem) != 0;
        std::uint32_t flags = 0;
        if (explicitVoice)
            flags |= kSlotExplicitVoice;
        if ((record.m_bShape & kStemUp) != 0)
            flags |= kSlotStemUp;
        if ((record.m_bShape & kStemDown) != 0)
            flags |= kSlotStemDown;
        if (value == 1 || value == 2)
            flags |= kSlotStemless;
        if (record.m_bShape < kStemFirstHeadShape)
            flags |= kSlotRest;
        // Sets a side for slots that have a stem direction: up means the upper side, and
        // kOtherBeamSide swaps it. If both direction bits are set, up decides. Rests and stemless
        // notes get theirs later, in giveBeamSides.
        if ((flags & (kSlotRest | kSlotStemless)) == 0 &&
            (flags & (kSlotStemUp | kSlotStemDown)) != 0) {
            bool upper = (flags & kSlotStemUp) != 0;
            if ((record.m_bBeamSide & kOtherBeamSide) != 0)
                upper = !upper;
            flags |= upper ? kSlotUpperSide : kSlotLowerSide;
        }
        // CollectMeasure clears this bit in the stream right after the record is handled, so the
        // slot has to keep a copy.
        if ((record.m_Header.m_bFlags & kChangedFlag) != 0)
            flags |= kSlotChanged;
        taken.flags = flags;
        // The value byte has a second use: with this bit set, its masked bits also give the
        // measure count in the header, and a later stem of this sort replaces the count.
        if ((record.m_bValue & kStemMeasureCountBit) != 0)
            head().multiMeasureCount = record.m_bValue & kStemMeasureCountMask;
        // Counts up to the highest filled slot, gaps included: a single stem in lane 3 gives 4.
        // Loops over stemCount therefore have to skip slots whose stemOffset is 0.
        int used = 0;
        for (int s = 0; s < kColumnStems; ++s)
            if (column->stems[static_cast<std::size_t>(s)].stemOffset != 0)
                used = s + 1;
        column->stemCount = used;
        stem = &taken;
        return true;
    }

    void collectNote(std::int32_t at)
    {
        if (stem == nullptr)
            return;
        const NoteRecord& note = NoteView(stream + at);
        // Without an accent, each note overwrites the stem's velocity, so the last note decides
        // it. The tie flag adds up instead: one tied note is enough to set it.
        if (columnAccented) {
            stem->velocity = static_cast<std::uint8_t>(GetDynamicsVelocity(kAccentKind));
            stem->flags |= kSlotAccented;
        } else {
            stem->velocity = note.m_bVelocity;
        }
        if ((note.m_bTies & kTieStart) != 0)
            stem->flags |= kSlotTied;
    }

    void collectTuplet(std::int32_t at, bool start)
    {
        // The header's list takes a tuplet even when no stem is open. Once it is full, further
        // tuplets are left out of it, and the measure still succeeds.
        if (start && head().tupletCount < kMeasureTuplets) {
            const TupletRecord& tuplet = TupletView(stream + at);
            const SRect& box = tuplet.m_Header.m_rcBox;
            head().tuplets[static_cast<std::size_t>(head().tupletCount++)] = {
                tuplet.m_nId, {box.left, box.top, box.right, box.bottom}};
        }
        if (stem == nullptr || stem->tupletCount >= kStemTupletRefs)
            return;
        TupletReference reference;
        // Relative to the stem, so that it fits 16 bits; add stemOffset to get back to a stream
        // offset.
        reference.offset = static_cast<std::int16_t>(at - stem->stemOffset);
        if (start) {
            const TupletRecord& tuplet = TupletView(stream + at);
            reference.id = tuplet.m_nId;
            // A tuplet with one member begins and ends at the same stem, so it gets both bits.
            reference.kind = kTupletRefStart | (tuplet.m_bMembers == 1 ? kTupletRefEdge : 0);
        } else {
            const TupletPartRecord& part = TupletPartView(stream + at);
            reference.id = part.m_nId;
            // Parts count from 0, and the last one gets the edge bit: of 3 members, part 2
            // qualifies because 2 + 1 reaches 3, while part 1 does not.
            reference.kind = part.m_bPart + 1 >= part.m_bMembers ? kTupletRefEdge : 0;
        }
        stem->tuplets[static_cast<std::size_t>(stem->tupletCount++)] = reference;
    }

    void collectBeam(std::int32_t at, bool start)
    {
        if (stem == nullptr)
            return;
        stem->beamOffset = at;
        int stems = 0;
        if (start) {
            const BeamRecord& beam = BeamView(stream + at);
            stem->beamId = beam.m_nId;
            // What beamCount means depends on the flag set with it: the number of stems under
            // kSlotHasBeam, but this stem's part number under kSlotHasBeamPart.
            stem->beamCount = beam.m_bStems;
            stems = beam.m_bStems;
            stem->flags |= kSlotHasBeam;
        } else {
            const BeamPartRecord& part = BeamPartView(stream + at);
            stem->beamId = part.m_nId;
            stem->beamCount = part.m_bPart;
            stems = part.m_bStems;
            stem->flags |= kSlotHasBeamPart;
        }
        if (stems < 2)
            stem->flags |= kSlotShortBeam;
    }

    void collectDynamics(std::int32_t at)
    {
        const int kind = DynamicView(stream + at).m_bMark;
        // Sorts the mark into one of three waiting places. Within a place, a later mark ahead of
        // the same chord replaces an earlier one, but marks from different places can reach the
        // chord together.
        if (kind == 1 || kind == 2) {
            crescWord = at;
        } else if (kind == 11 || kind == 12) {
            accentPending = true;
        } else {
            dynamicsMark = at;
        }
    }

    // Takes effect with the next column, since openColumn does the copying; the column already
    // open keeps the bytes it has.
    void startTrill(std::int32_t at)
    {
        const LineRecord& line = LineView(stream + at);
        const std::uint8_t voices = voiceMask(static_cast<std::uint8_t>(line.m_nVoice));
        for (int v = 0; v < kConversionVoices; ++v) {
            if ((voices & (1u << v)) == 0)
                continue;
            // The mark bits keep this byte nonzero even without an accidental, so 0 can stand for
            // no line. A line value of 0x02 gives 0x1A.
            trillLine[static_cast<std::size_t>(v)] =
                static_cast<std::uint8_t>(kTrillLineMark | (line.m_bValue & kTrillAccidental));
            trillMode[static_cast<std::size_t>(v)] = line.m_bPlayback;
        }
    }

    // Marks the last column once more and ends the line; a line that began
    // before this measure marks it from the end record's own bytes.
    void endTrill(std::int32_t at)
    {
        const LineRecord& line = LineView(stream + at);
        const std::uint8_t voices = voiceMask(static_cast<std::uint8_t>(line.m_nVoice));
        for (int v = 0; v < kConversionVoices; ++v) {
            if ((voices & (1u << v)) == 0)
                continue;
            const auto index = static_cast<std::size_t>(v);
            // A nonzero trillLine entry shows that the start was met in this measure, so its bytes
            // are used; otherwise the end record supplies them. Before the first chord there is no
            // column to mark, but the line is still cleared below.
            if (column != nullptr) {
                column->trillLine[index] =
                    trillLine[index] != 0
                        ? trillLine[index]
                        : static_cast<std::uint8_t>(kTrillLineMark |
                                                    (line.m_bValue & kTrillAccidental));
                column->trillMode[index] =
                    trillLine[index] != 0 ? trillMode[index] : line.m_bPlayback;
            }
            trillLine[index] = 0;
            trillMode[index] = 0;
        }
    }

    // Slurs nest by voice: a start pushes its value and an end pops the newest, without checking
    // which slur the end belongs to. Columns opened afterwards copy the top value through
    // slurTopValue.
    void slur(std::int32_t at, bool start)
    {
        const CurveRecord& curve = CurveView(stream + at);
        const std::uint8_t voices = voiceMask(static_cast<std::uint8_t>(curve.m_nVoice));
        // A slur without a value counts as 0 but is still pushed; otherwise its end would pop the
        // entry of an enclosing slur.
        const std::uint8_t value = (curve.m_bPlayback & kSlurNoValue) != 0 ? 0 : curve.m_bPlayback;
        for (int v = 0; v < kConversionVoices; ++v) {
            if ((voices & (1u << v)) == 0)
                continue;
            const auto index = static_cast<std::size_t>(v);
            int& top = head().slurTop[index];
            if (start) {
                // The index wraps but top does not: starts beyond the depth overwrite the oldest
                // entries, while later ends still count down correctly.
                head().slurs[index][static_cast<std::size_t>(top % kSlurStackDepth)] = value;
                ++top;
            } else if (top > 0) {
                --top;
            }
        }
    }

    void hairpin(std::int32_t at, int voice, bool start, std::uint8_t direction)
    {
        const std::uint8_t voices = voiceMask(voice);
        // For each voice the first start and the first end count. If voice 0 has had its start, a
        // later start for all voices fills voices 1 to 3 alone.
        std::uint8_t& seen = start ? hairpinStartsSeen : hairpinEndsSeen;
        for (int v = 0; v < kConversionVoices; ++v) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << v);
            if ((voices & bit) == 0 || (seen & bit) != 0)
                continue;
            seen |= bit;
            // The marks wait here until openColumn hands them to the next column, so an end placed
            // behind a chord is stored with the chord that follows.
            HairpinMarks& marks = hairpins[static_cast<std::size_t>(v)];
            (start ? marks.start : marks.end) = at;
            if (start)
                marks.direction = direction;
        }
    }

    void repeat(std::int32_t at, bool first)
    {
        const int kind = SmallMarkView(stream + at).m_bValue;
        const std::uint32_t flags = RepeatInstructionFlags(kind);
        // Kind 10 goes to the start of the measure wherever its record stands. Other kinds go to
        // the start when their record directly follows the opening barline, and to the end
        // otherwise.
        if (kind == kRepeatLastMeasure) {
            head().startRepeats |= flags;
            head().measureWord |= kTimeFlag;
        } else {
            (first ? head().startRepeats : head().endRepeats) |= flags;
        }
    }

    // One record of the measure; false when a capacity is exceeded.
    bool record(std::int32_t at, bool first)
    {
        std::uint8_t* bytes = stream + at;
        // Comes before the switch so that the state already includes this record when openColumn
        // copies clef, key and time from it.
        StepStaffState(state, bytes);
        switch (TagValueOf(bytes)) {
        case ObjTag("arpg"):
            collectArpeggio(at);
            break;
        case ObjTag("vrte"):
            return openColumn(at, false);
        case ObjTag("grcn"):
            return openColumn(at, true);
        case ObjTag("stem"):
            return collectStem(at);
        case ObjTag("not~"):
            collectNote(at);
            break;
        case ObjTag("beam"):
            collectBeam(at, true);
            break;
        case ObjTag("bea~"):
            collectBeam(at, false);
            break;
        case ObjTag("tupl"):
            collectTuplet(at, true);
            break;
        case ObjTag("tup~"):
            collectTuplet(at, false);
            break;
        case ObjTag("dyns"):
            collectDynamics(at);
            break;
        case ObjTag("pedl"):
        case ObjTag("pedd"):
        case ObjTag("ped^"):
            pedalMark = at;
            break;
        case ObjTag("repe"):
            repeat(at, first);
            break;
        case ObjTag("tril"):
            startTrill(at);
            break;
        case ObjTag("tri-"):
            endTrill(at);
            break;
        case ObjTag("slur"):
            slur(at, true);
            break;
        case ObjTag("slu-"):
            slur(at, false);
            break;
        case ObjTag("dyna"): {
            const LineRecord& line = LineView(bytes);
            hairpin(at, static_cast<std::uint8_t>(line.m_nVoice), true, line.m_bValue);
            break;
        }
        case ObjTag("dyn-"):
            hairpin(at, static_cast<std::uint8_t>(LineView(bytes).m_nVoice), false, 0);
            break;
        case ObjTag("cres"):
            // A crescendo line only grows.
            hairpin(at, static_cast<std::uint8_t>(ExtenderLineView(bytes).m_nGivenValue), true, 1);
            break;
        case ObjTag("cre^"):
            hairpin(at, static_cast<std::uint8_t>(ExtenderPartView(bytes).m_nGivenValue), false, 0);
            break;
        default:
            break;
        }
        return true;
    }
};

// The opening barline of the measure `offset` names; -1 when none.
std::int32_t findOpening(const std::uint8_t* stream, std::int32_t offset)
{
    // The callers' offsets are those of records: a barline there opens the
    // measure without a walk from the stave's start.
    if (offset >= 0 && isBarline(TagValueOf(stream + offset)))
        return offset;
    // A negative offset asks for a barline strictly before its absolute value, others for one at
    // or before it: -500 passes over a barline at 500, while 500 accepts it. Zero cannot carry the
    // minus sign and so means the stream's first record.
    const bool before = offset < 0;
    const std::int32_t limit = before ? -offset : offset;
    std::int32_t opening = -1;
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
        const std::uint32_t tag = TagValueOf(stream + at);
        if (at > limit || (at == limit && before))
            break;
        // Each barline replaces the one found before, so the one nearest to the limit is left when
        // the walk ends.
        if (isBarline(tag))
            opening = at;
        if (tag == ObjTag("send"))
            break;
    }
    return opening;
}

// The beam sides of rests and stemless notes: opposite to the stemmed stem
// below, then to the one above; a slot that ends with both has none.
void giveBeamSides(ChordColumn& column)
{
    constexpr std::uint32_t kSides = kSlotUpperSide | kSlotLowerSide;
    const auto opposite = [](std::uint32_t sides) {
        return ((sides & kSlotUpperSide) != 0 ? kSlotLowerSide : 0u) |
               ((sides & kSlotLowerSide) != 0 ? kSlotUpperSide : 0u);
    };
    const auto stemmed = [](const StemSlot& slot) {
        return (slot.flags & (kSlotRest | kSlotStemless)) == 0;
    };
    // Holds the side of the nearest stemmed slot with a lower number. It is 0 until one is met,
    // and then a rest or stemless note gains nothing from this pass.
    std::uint32_t last = 0;
    for (int s = 0; s < column.stemCount; ++s) {
        StemSlot& slot = column.stems[static_cast<std::size_t>(s)];
        if (slot.stemOffset == 0)
            continue;
        if (stemmed(slot))
            last = slot.flags & kSides;
        else
            slot.flags |= opposite(last);
    }
    // Walks back from the highest slot, adding the side that follows from the stemmed neighbour
    // above to what the first pass gave.
    last = 0;
    for (int s = column.stemCount - 1; s >= 0; --s) {
        StemSlot& slot = column.stems[static_cast<std::size_t>(s)];
        if (slot.stemOffset == 0)
            continue;
        if (stemmed(slot)) {
            last = slot.flags & kSides;
            continue;
        }
        slot.flags |= opposite(last);
        // With slot 0 on the upper side, a rest in slot 1 and slot 2 on the lower side, the first
        // pass gives the rest the lower side and this one the upper, so both are removed. With no
        // stemmed slot above, the rest keeps the lower side.
        if ((slot.flags & kSides) == kSides)
            slot.flags &= ~kSides;
    }
}

void storeMeasureData(Collector& collect)
{
    MeasureHeader& head = collect.head();
    ScoreHeader* header = collect.header;
    ScoreContext* context = collect.context;
    if (header == nullptr)
        return;
    const int part = head.scorePart;
    const int voice = head.staffId;
    // A negative time leaves measureEnd as it is. Event times are in ticks, and the buffer holds
    // them multiplied by kUnitsPerTick.
    const std::int32_t end = MidiLinkGetEventTime(header, context, part, voice, head.closingEvent);
    if (end >= 0)
        head.measureEnd = end * kUnitsPerTick;
    if (GetGraceNoteTimingOption() != 0)
        head.borrowsGraces =
            MidiLinkGetMeasureFlag(header, context, part, voice, head.closingEvent, 1) != 0;
    // The barline that closes this measure also opens the next, whose collection reads these
    // attributes back as its startState. A clef or key change therefore travels onward when the
    // measures are collected in order.
    MidiLinkSetMeasureAttributes(header, context, part, voice, head.closingEvent,
                                 StaffStateAttributes(head.endState));
    // Takes the leading bytes of the staff table entry that CollectMeasure copied, and stores the
    // same value on both events of the measure.
    std::int32_t entry = 0;
    std::memcpy(&entry, head.staffEntry.data(), sizeof(entry));
    MidiLinkSetMeasureValue(header, context, part, voice, head.openingEvent, &entry);
    MidiLinkSetMeasureValue(header, context, part, voice, head.closingEvent, &entry);
    // Both results go into variables first so that both calls run; joined directly with ||, the
    // second would be skipped whenever the start had changed.
    const bool startChanged =
        MidiLinkSetRepeatInstructions(header, context, part, voice, head.openingEvent,
                                      static_cast<int>(head.startRepeats), 0) != 0;
    const bool endChanged =
        MidiLinkSetRepeatInstructions(header, context, part, voice, head.closingEvent,
                                      static_cast<int>(head.endRepeats), 0) != 0;
    if (startChanged || endChanged)
        MidiLinkRebuildBarMap(header, context);
}

} // namespace

std::uint32_t RepeatInstructionFlags(int kind)
{
    // Indexed by kind, with bits shared between kinds: kind 1 gives 192, which is 128 + 64 and so
    // contains the 128 of kind 11. Kinds outside 1 to 12 give 0.
    static constexpr std::uint32_t kFlags[] = {0,   192, 320, 144, 160, 1,  2,
                                               272, 4,   512, 8,   128, 256};
    return kind > 0 && kind < static_cast<int>(std::size(kFlags))
               ? kFlags[static_cast<std::size_t>(kind)]
               : 0;
}

MeasureAttributes StaffStateAttributes(const StaffState& state)
{
    MeasureAttributes attributes;
    // nKind has room for the low four bits of the clef, so the full byte also goes into
    // abGroups[3]. A clef of 0x21 is stored as 1 here and as 0x21 there.
    attributes.nKind = state.clef & 0x0F;
    attributes.nKey = state.key;
    attributes.nNumerator = state.numerator;
    attributes.nDenominatorPower = state.log2Denominator;
    attributes.nBit5 = 2; // leaves the bridge's own flag
    attributes.abSignature = state.openSlurs;
    attributes.abGroups[0] = state.hairpinVoices;
    attributes.abGroups[1] = state.crescWord ? 1 : 0;
    attributes.abGroups[2] = state.octaveLines;
    attributes.abGroups[3] = state.clef;
    return attributes;
}

StaffState StaffStateOf(const MeasureAttributes& attributes)
{
    StaffState state;
    // Prefers the full clef byte that StaffStateAttributes writes; when it is 0, the four-bit kind
    // has to do.
    state.clef = attributes.abGroups[3] != 0 ? attributes.abGroups[3]
                                             : static_cast<std::uint8_t>(attributes.nKind);
    state.key = static_cast<std::int8_t>(attributes.nKey);
    state.numerator = static_cast<std::uint8_t>(attributes.nNumerator);
    state.log2Denominator = static_cast<std::uint8_t>(attributes.nDenominatorPower);
    state.openSlurs = attributes.abSignature;
    state.hairpinVoices = attributes.abGroups[0];
    state.crescWord = attributes.abGroups[1] != 0;
    state.octaveLines = attributes.abGroups[2];
    return state;
}

// The part's count applies when its limit flag is set and the count lies between 1 and
// kConversionVoices. A missing part, no flag or a count of 0 allows all the conversion voices.
int AllowedVoices(const ScorePart* part)
{
    if (part == nullptr || (part->m_bFlags & kPartVoiceLimit) == 0)
        return kConversionVoices;
    const int count = part->m_bFlags3 & kPartVoiceCountBits;
    return count >= 1 && count <= kConversionVoices ? count : kConversionVoices;
}

// Returns 1 when the measure was collected up to its closing barline, and 0 when no opening or
// closing barline is found or a capacity runs out. The context may be null; the records are then
// collected without stored times, attributes or an arpeggio partner.
int CollectMeasure(ScoreContext* context, int cursor, std::uint8_t* stream, MeasureBuffer& buffer,
                   std::int32_t& offset)
{
    // The header alone is reset. Columns from an earlier measure stay in the buffer until
    // openColumn clears them for use, so nothing past columnCount may be read.
    buffer.header = MeasureHeader{};
    MeasureHeader& head = buffer.header;
    ScoreHeader* header = context != nullptr ? FindHeaderOfVersion(context) : nullptr;
    head.cursor = cursor;
    if (context != nullptr) {
        head.scorePart = GetScorePartIndex(context, cursor);
        head.stave = GetStaveIndex(context, cursor);
        head.staffId = GetCurrentStaffId(context, cursor);
        if (const ScoreCursor* at = GetScoreCursor(context, cursor))
            head.allowedVoices = AllowedVoices(at->m_pScorePart);
    }
    const std::int32_t opening = findOpening(stream, offset);
    if (opening < 0)
        return 0;
    // Gives the caller the position of the opening barline, even if collection fails further on.
    // With no barline found, offset keeps its old value.
    offset = opening;
    head.openingOffset = opening;
    head.opensStave = TagValueOf(stream + opening) == ObjTag("sbeg");
    head.openingEvent = eventOf(stream + opening);
    const SystemStaffTable* table = context != nullptr ? GetStaffTable(context, cursor) : nullptr;
    if (table != nullptr && head.stave >= 0 && head.stave < table->m_nCount)
        std::memcpy(head.staffEntry.data(), &table->m_aEntries[head.stave], head.staffEntry.size());
    if (header != nullptr) {
        const std::int32_t start =
            MidiLinkGetEventTime(header, context, head.scorePart, head.staffId, head.openingEvent);
        if (start >= 0)
            head.measureStart = start * kUnitsPerTick;
        if (GetGraceNoteTimingOption() != 0)
            head.lendsGraces = MidiLinkGetMeasureFlag(header, context, head.scorePart, head.staffId,
                                                      head.openingEvent, 0) != 0;
        // If no attributes are stored on the opening event, startState keeps its initial value and
        // the measure is collected from that.
        MeasureAttributes attributes;
        if (MidiLinkGetMeasureAttributes(header, context, head.scorePart, head.staffId,
                                         head.openingEvent, attributes) != 0)
            head.startState = StaffStateOf(attributes);
    }

    Collector collect{context, header, cursor, stream, buffer, head.startState};
    bool closed = false;
    const std::int32_t firstAfter = opening + RecordSizeOf(stream + opening);
    for (std::int32_t at = firstAfter; RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        const std::uint32_t tag = TagValueOf(stream + at);
        if (tag == ObjTag("barl") || tag == ObjTag("send")) {
            head.closingOffset = at;
            head.closesStave = tag == ObjTag("send");
            head.closingEvent = eventOf(stream + at);
            closed = true;
            break;
        }
        // A stem reads its changed flag before it is cleared.
        if (!collect.record(at, at == firstAfter))
            return 0;
        // Clears the flag in the caller's own stream. The loop starts behind the opening barline
        // and leaves at the closing one before this line, so the flags of those two records stay
        // as they are.
        RecordHeaderOf(stream + at).m_bFlags &= static_cast<std::uint8_t>(~kChangedFlag);
    }
    // Grace chords at the end have no chord after them in this measure, so they are dropped,
    // however many stand in a row. This has to precede the loop below, which would otherwise count
    // their stems in maxStems.
    while (head.columnCount > 0 &&
           buffer.columns[static_cast<std::size_t>(head.columnCount - 1)].grace != 0)
        --head.columnCount;
    // Nothing is stored for a stream that stops before a closing barline, since storeMeasureData
    // needs the closing event.
    if (!closed)
        return 0;
    head.endState = collect.state;
    // No chord followed to take these marks, so the header keeps them for the end of the measure.
    head.trailingDynamics = collect.dynamicsMark;
    head.trailingPedal = collect.pedalMark;
    head.trailingCrescWord = collect.crescWord;
    head.trailingHairpins = collect.hairpins;
    storeMeasureData(collect);

    for (int c = 0; c < head.columnCount; ++c) {
        ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        giveBeamSides(column);
        // stemCount includes gaps, so this is the highest slot number used in the measure plus
        // one, which can exceed the number of stems in the fullest chord.
        head.maxStems = std::max(head.maxStems, column.stemCount);
        for (int s = 0; s < column.stemCount; ++s) {
            StemSlot& slot = column.stems[static_cast<std::size_t>(s)];
            if (slot.stemOffset == 0)
                continue;
            const std::int32_t units = StemDuration(column, stream, s);
            slot.duration = column.grace != 0 ? GraceDuration(units) : units;
        }
    }
    return 1;
}
