// The collection of one measure into the measure buffer: capacities, the
// repeat instructions, which measure an offset names, trill lines,
// arpeggios, beam sides of rests, the changed flags, and grace columns.

#include "measure_stream.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/midi_voice_events.h"
#include "mirror_fixture.h"
#include "platform/vov_document_tables.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

// A stem with one note and otherwise the defaults of StemSpec: stem up and, outside a grace chord,
// a length of 96 * 210 units.
StemSpec quarter(int position = 130)
{
    StemSpec spec;
    spec.notes = {position};
    return spec;
}

// The collector fills a buffer owned by its caller and takes the offset by reference, so both are
// kept here beside the return value.
struct Collected {
    int result = 0;
    std::int32_t offset = 0;
    std::unique_ptr<MeasureBuffer> buffer = std::make_unique<MeasureBuffer>();
};

// Collects without a score: the null context means that the records in the stream are all the
// collector has to go by, with no measure events behind them.
Collected collect(std::uint8_t* stream, std::int32_t offset)
{
    Collected out;
    out.offset = offset;
    out.result = CollectMeasure(nullptr, 0, stream, *out.buffer, out.offset);
    return out;
}

// One row of the table below. The write function runs before the stream is closed, and the check
// sees the closed stream after collection. Rows that expect failure leave the check null, because
// the contents of the buffer are then not specified.
struct CollectCase {
    const char* name;
    std::function<std::int32_t(MeasureStream&)> write; // the offset to collect from
    int result;
    std::function<void(const MeasureBuffer&, MeasureStream&)> check;
};

} // namespace

TEST(CollectMeasure, RecordRulesAndCapacities)
{
    const CollectCase cases[] = {
        {"64 chords collect",
         [](MeasureStream& s) {
             for (int c = 0; c < 64; ++c)
                 s.Chord({quarter()});
             return 0;
         },
         1, [](const MeasureBuffer& b, MeasureStream&) { EXPECT_EQ(b.header.columnCount, 64); }},
        {"a 65th chord fails",
         [](MeasureStream& s) {
             // One chord past the 64 columns of the buffer: the whole collection reports 0 instead
             // of keeping the first 64.
             for (int c = 0; c < 65; ++c)
                 s.Chord({quarter()});
             return 0;
         },
         0, nullptr},
        {"8 stems collect",
         [](MeasureStream& s) {
             s.Chord(std::vector<StemSpec>(8, quarter()));
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.columns[0].stemCount, 8);
             EXPECT_EQ(b.header.maxStems, 8);
         }},
        {"a 9th stem fails",
         [](MeasureStream& s) {
             s.Chord(std::vector<StemSpec>(9, quarter()));
             return 0;
         },
         0, nullptr},
        {"a 9th stem by an explicit voice fails",
         [](MeasureStream& s) {
             // All eight lanes are already taken when the ninth stem asks for lane 1. Making room
             // there would push a stem past the last lane, so naming a voice gives no way round
             // the limit.
             std::vector<StemSpec> stems(8, quarter());
             stems.push_back(quarter());
             stems.back().voice = 1;
             s.Chord(stems);
             return 0;
         },
         0, nullptr},
        {"an explicit voice takes its lane and shifts the stem there up",
         [](MeasureStream& s) {
             // The stem at 120 is written first and gets lane 0. The one at 140 then claims lane 0
             // by name, and the first moves to lane 1.
             StemSpec voiced = quarter(140);
             voiced.voice = 0;
             s.Chord({quarter(120), voiced});
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream& s) {
             EXPECT_EQ(b.columns[0].stemCount, 2);
             EXPECT_NE(b.columns[0].stems[0].flags & kSlotExplicitVoice, 0u);
             // Tells which stem is in which lane by stream position: the voiced stem was written
             // second, past the other's stem record and its single note, 36 + 18 = 54 bytes
             // further on.
             EXPECT_EQ(b.columns[0].stems[0].stemOffset,
                       b.columns[0].stems[1].stemOffset + 36 + 18);
             (void)s;
         }},
        {"a negative offset takes the measure before the barline",
         [](MeasureStream& s) {
             // One chord before the barline and two after it, so that the column count alone tells
             // which measure was collected.
             s.Chord({quarter()});
             const std::int32_t second = s.Barline();
             s.Chord({quarter()});
             s.Chord({quarter()});
             return -second;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.header.openingOffset, 0);
             EXPECT_EQ(b.header.columnCount, 1);
             EXPECT_TRUE(b.header.opensStave);
             EXPECT_FALSE(b.header.closesStave);
         }},
        {"the barline's own offset takes the measure it opens",
         [](MeasureStream& s) {
             s.Chord({quarter()});
             const std::int32_t second = s.Barline();
             s.Chord({quarter()});
             s.Chord({quarter()});
             return second;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.header.columnCount, 2);
             EXPECT_TRUE(b.header.closesStave);
         }},
        {"an offset inside a measure takes that measure",
         [](MeasureStream& s) {
             // The offset handed over is that of the first chord after the barline, not of the
             // barline. The collector has to go back to the start of the measure, and a count of 2
             // shows that it took the second one.
             s.Chord({quarter()});
             s.Barline();
             const std::int32_t chord = s.Chord({quarter()});
             s.Chord({quarter()});
             return chord;
         },
         1, [](const MeasureBuffer& b, MeasureStream&) { EXPECT_EQ(b.header.columnCount, 2); }},
        {"a trill line marks each chord with 24 and its accidental bits",
         [](MeasureStream& s) {
             s.Chord({quarter()});
             const std::int32_t trill = s.Add(OT_TRIL);
             // The accidental bits are added to the base mark of 24, so 24 + 6 = 30 is expected on
             // the two chords between the line's start and end. The chords outside it stay 0.
             LineView(s.At(trill)).m_bValue = 0x06;
             LineView(s.At(trill)).m_bPlayback = 3;
             LineView(s.At(trill)).m_nVoice = 0;
             s.Chord({quarter()});
             s.Chord({quarter()});
             s.Add(OT_TRIL_END);
             s.Chord({quarter()});
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             const std::uint8_t expected[] = {0, 30, 30, 0};
             for (int c = 0; c < 4; ++c) {
                 SCOPED_TRACE(c);
                 EXPECT_EQ(b.columns[c].trillLine[0], expected[c]);
                 EXPECT_EQ(b.columns[c].trillLine[1], 0) << "another voice";
             }
             EXPECT_EQ(b.columns[1].trillMode[0], 3);
         }},
        {"a trill line ended here marks the last chord before its end",
         [](MeasureStream& s) {
             s.Chord({quarter()});
             s.Chord({quarter()});
             // The line has no start in this measure, so only its end tells of it. No accidental
             // bits are set here, which leaves the bare 24, and column 0 must not be marked
             // backwards from the end.
             const std::int32_t end = s.Add(OT_TRIL_END);
             LineView(s.At(end)).m_nVoice = 7; // every voice
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.columns[0].trillLine[0], 0);
             for (int v = 0; v < 4; ++v)
                 EXPECT_EQ(b.columns[1].trillLine[v], 24);
         }},
        {"an arpeggio lists its notes upward",
         [](MeasureStream& s) {
             // Written record by record instead of through Chord, so that the arpeggio record
             // stands between the chord record and its stems.
             s.Add(OT_VRTE);
             const std::int32_t arpeggio = s.Add(OT_ARPG);
             ArpeggioView(s.At(arpeggio)).m_bDefault = 64;
             StemSpec spec = quarter();
             spec.notes = {134, 126, 130};
             // The 0x80 bit makes the stem take part in the arpeggio. The second stem lacks it,
             // and its note at 120 would come first in the list if it were taken by mistake.
             StemView(s.At(s.Stem(spec))).m_bArpeggio = 0x80;
             StemSpec other = quarter(120);
             s.Stem(other);
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             const ArpeggioNotes& list = b.columns[0].arpeggio;
             ASSERT_EQ(list.count, 3) << "only the marked stem's notes";
             EXPECT_EQ(list.spread, 64);
             // The notes were written as 134, 126, 130 and must come out sorted as 126, 130, 134.
             EXPECT_EQ(list.positions[0], 126);
             EXPECT_EQ(list.positions[2], 134);
             EXPECT_TRUE(b.columns[0].stems[0].arpeggiated);
             EXPECT_FALSE(b.columns[0].stems[1].arpeggiated);
         }},
        {"an arpeggio of style 1 lists its notes downward",
         [](MeasureStream& s) {
             s.Add(OT_VRTE);
             const std::int32_t arpeggio = s.Add(OT_ARPG);
             // Style 1 reverses the sorting: 126, 134, 130 becomes 134, 130, 126.
             ArpeggioView(s.At(arpeggio)).m_bStyle = 1;
             StemSpec spec = quarter();
             spec.notes = {126, 134, 130};
             StemView(s.At(s.Stem(spec))).m_bArpeggio = 0x80;
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.columns[0].arpeggio.positions[0], 134);
             EXPECT_EQ(b.columns[0].arpeggio.positions[2], 126);
         }},
        {"rests take the beam side opposite the stemmed stem beside them",
         [](MeasureStream& s) {
             StemSpec rest = quarter();
             rest.notes.clear();
             // A rest has no stem direction of its own, so its side can come only from the stems
             // in the neighbouring slots. The chord puts one rest at each end and one between an
             // up and a down stem.
             rest.direction = 0;
             StemSpec up = quarter();
             StemSpec down = quarter();
             down.direction = kStemDown;
             s.Chord({rest, up, rest, down, rest});
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             const auto sides = [&](int slot) {
                 // Masks out the other slot flags so that each comparison sees just the two side
                 // bits.
                 return b.columns[0].stems[slot].flags & (kSlotUpperSide | kSlotLowerSide);
             };
             EXPECT_EQ(sides(0), kSlotLowerSide) << "below an up stem (upper side) only";
             EXPECT_EQ(sides(1), kSlotUpperSide);
             EXPECT_EQ(sides(2), 0u) << "between opposite sides: both, so none";
             EXPECT_EQ(sides(3), kSlotLowerSide);
             EXPECT_EQ(sides(4), kSlotUpperSide);
         }},
        {"the changed flag of every record is read and cleared",
         [](MeasureStream& s) {
             s.Chord({quarter()});
             // Steps from record to record by size over all that is written so far, the opening
             // stave record included. The closing record does not exist yet, as the stream is
             // closed after this function returns.
             for (std::int32_t at = 0; at < s.Size(); at += RecordSizeOf(s.At(at)))
                 RecordHeaderOf(s.At(at)).m_bFlags = kObjNoteEdited | kObjSelected;
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream& s) {
             EXPECT_NE(b.columns[0].stems[0].flags & kSlotChanged, 0u);
             // Starts after the 18 bytes of the opening stave record and stops at the closing one.
             // The edited bit must be gone while the selection bit stays, so the collector may not
             // simply zero the flags.
             for (std::int32_t at = 18; !HasTag(s.At(at), "send"); at += RecordSizeOf(s.At(at)))
                 EXPECT_EQ(RecordHeaderOf(s.At(at)).m_bFlags, kObjSelected) << at;
         }},
        {"an accent gives the next chord the accent velocity",
         [](MeasureStream& s) {
             const std::int32_t accent = s.Add(OT_DYNS);
             // Mark 11 is checked against dynamics entry 12, not 11. It acts on a single chord:
             // the second one is back at 80, the velocity used when no dynamic applies.
             DynamicView(s.At(accent)).m_bMark = 11;
             s.Chord({quarter()});
             s.Chord({quarter()});
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.columns[0].stems[0].velocity, GetDynamicsVelocity(12));
             EXPECT_NE(b.columns[0].stems[0].flags & kSlotAccented, 0u);
             EXPECT_EQ(b.columns[1].stems[0].velocity, 80);
         }},
        {"trailing grace columns are dropped; a grace lasts a quarter of its value",
         [](MeasureStream& s) {
             // Three chords are written and two are kept, because the last grace has no main chord
             // after it. An eighth is 48 ticks, a quarter of that is 12, and 12 * 210 gives the
             // 2520 units expected below.
             StemSpec eighth = quarter();
             eighth.value = 5;
             s.Chord({eighth}, true);
             s.Chord({quarter()});
             s.Chord({eighth}, true);
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.header.columnCount, 2);
             EXPECT_EQ(b.columns[0].stems[0].duration, 2520);
             EXPECT_EQ(b.columns[1].stems[0].duration, 96 * 210);
         }},
        {"a slur's value rides on the chords while it is open",
         [](MeasureStream& s) {
             // The slur belongs to voice 1, so index 0 must stay 0. Its end record comes before
             // the second chord, which is therefore already outside the slur.
             const std::int32_t slur = s.Add(OT_SLUR);
             CurveView(s.At(slur)).m_bPlayback = 20;
             CurveView(s.At(slur)).m_nVoice = 1;
             s.Chord({quarter()});
             const std::int32_t end = s.Add(OT_SLUR_END);
             CurveView(s.At(end)).m_nVoice = 1;
             s.Chord({quarter()});
             return 0;
         },
         1,
         [](const MeasureBuffer& b, MeasureStream&) {
             EXPECT_EQ(b.columns[0].slurValue[1], 20);
             EXPECT_EQ(b.columns[0].slurValue[0], 0);
             EXPECT_EQ(b.columns[1].slurValue[1], 0);
         }},
    };
    // Each row gets a fresh stream, since collecting changes the record flags. The stream must be
    // closed before it is collected: without a closing record the collection fails, as the next
    // test shows.
    for (const CollectCase& row : cases) {
        SCOPED_TRACE(row.name);
        MeasureStream stream;
        const std::int32_t offset = row.write(stream);
        stream.Close();
        Collected out = collect(stream.Data(), offset);
        EXPECT_EQ(out.result, row.result);
        if (row.check)
            row.check(*out.buffer, stream);
    }
}

// The single chord is one that collects elsewhere in these tests, so the missing end of the stream
// is the only cause of failure.
TEST(CollectMeasure, NoClosingBarlineFails)
{
    MeasureStream stream;
    stream.Chord({quarter()});
    // A stream cut off before its "send": the zero size ends it.
    std::vector<std::uint8_t> bytes(stream.Data(), stream.Data() + stream.Size());
    // Gives the walk a header to read inside the vector after the last real record, instead of
    // running off its end.
    bytes.resize(bytes.size() + 8, 0);
    std::int32_t offset = 0;
    auto buffer = std::make_unique<MeasureBuffer>();
    EXPECT_EQ(CollectMeasure(nullptr, 0, bytes.data(), *buffer, offset), 0);
}

TEST(CollectMeasure, RepeatKindsGiveTheirFlags)
{
    struct Row {
        int kind;
        std::uint32_t flags;
    };
    // The values are sums of bits. Kind 11 gives 128, to which kinds 1, 4 and 3 add 64, 32 and 16
    // (192, 160, 144); kind 12 gives 256, to which kinds 2 and 7 add 64 and 16 (320, 272). Kinds 0
    // and 13 lie just outside the range and give no flags.
    const Row rows[] = {{1, 192}, {2, 320}, {3, 144}, {4, 160},  {5, 1},    {6, 2}, {7, 272},
                        {8, 4},   {9, 512}, {10, 8},  {11, 128}, {12, 256}, {0, 0}, {13, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(RepeatInstructionFlags(row.kind), row.flags);
        // Tries each kind before the first chord and again after one, because the position decides
        // whether the flags go to the start or the end of the measure.
        for (bool first : {true, false}) {
            MeasureStream stream;
            if (!first)
                stream.Chord({quarter()});
            SmallMarkView(stream.At(stream.Add(OT_REPE))).m_bValue =
                static_cast<std::uint8_t>(row.kind);
            stream.Chord({quarter()});
            stream.Close();
            Collected out = collect(stream.Data(), 0);
            ASSERT_EQ(out.result, 1);
            const MeasureHeader& head = out.buffer->header;
            // Kind 10 counts for the start wherever it stands. For the others the flags must be in
            // exactly one of the two fields and the other must be 0.
            const bool atStart = first || row.kind == 10;
            EXPECT_EQ(head.startRepeats, atStart ? row.flags : 0u) << first;
            EXPECT_EQ(head.endRepeats, atStart ? 0u : row.flags) << first;
            EXPECT_EQ((head.measureWord & kTimeFlag) != 0, row.kind == 10)
                << "Repeat last measure takes the length of the measure before";
        }
    }
}

// Packs a staff state into event attributes and unpacks it again, with no score involved. The
// neighbouring values differ, so that a field read from another's place would show.
TEST(CollectMeasure, StaffStateRoundTripsThroughTheMeasureEvent)
{
    StaffState state;
    state.clef = 5;
    // A negative key checks that the sign survives the packing.
    state.key = -3;
    state.numerator = 6;
    state.log2Denominator = 3;
    // Counts for each voice, not flags: the 2 must not come back as 1.
    state.openSlurs = {1, 0, 2, 0};
    state.hairpinVoices = 0x5;
    state.crescWord = true;
    // Uses the highest and lowest bits of the byte, so that a field packed too narrow would lose
    // some.
    state.octaveLines = 0xC3;
    const StaffState back = StaffStateOf(StaffStateAttributes(state));
    EXPECT_EQ(back.clef, 5);
    EXPECT_EQ(back.key, -3);
    EXPECT_EQ(back.numerator, 6);
    EXPECT_EQ(back.log2Denominator, 3);
    EXPECT_EQ(back.openSlurs, state.openSlurs);
    EXPECT_EQ(back.hairpinVoices, 0x5);
    EXPECT_TRUE(back.crescWord);
    EXPECT_EQ(back.octaveLines, 0xC3);
}

// A bound score: the collection reads the measure's ticks and its staff
// state at the start from the opening measure event, and stores the state
// at its end on the closing one, where the next measure reads it.
class BoundCollection : public MirrorFixture
{
};

// Collects two measures of one stave in order. The clef and time signature stand only in the
// first, so the second can know them only through the state that the first collection stored on
// the event between them.
TEST_F(BoundCollection, StaffStateTravelsThroughTheMeasureEvents)
{
    Empty();
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    std::uint8_t* stream = GetObjectStream(C(), 0);
    ASSERT_NE(stream, nullptr);
    StaveWriter writer(C(), 0);
    const int clef = writer.Record(OT_CLEF);
    ClefView(writer.At(clef)).m_bClef = 2;
    const int time = writer.Record(OT_TMSG);
    TimeSignatureView(writer.At(time)).m_bNumerator = 3;
    TimeSignatureView(writer.At(time)).m_bDenominator = 4;
    writer.Chord(100, {StemPlan{}});
    const int barline = writer.Barline(200);
    writer.Chord(300, {StemPlan{}});
    // Taken again now that the records are written; the earlier pointer served only the null
    // check.
    stream = GetObjectStream(C(), 0);
    const int end = GetStaveHeader(C(), 0)->m_nLastObject;
    // Three events bound two measures of 3/4, each 3 * 96 = 288 ticks long. The one at 288 closes
    // the first measure and opens the second.
    const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t second = Insert(0, 0, 0, 0, 0, 288);
    const std::uint16_t last = Insert(0, 0, 0, 0, 0, 576);
    // The handles on the opening record, the barline and the closing record are how the collector
    // gets from the stream to these events.
    RecordView<StaveEdgeRecord>(stream).m_wMidiHandle = first;
    BarlineView(stream + barline).m_wMidiHandle = second;
    RecordView<StaveEdgeRecord>(stream + end).m_wMidiHandle = last;

    auto buffer = std::make_unique<MeasureBuffer>();
    std::int32_t offset = 0;
    ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
    EXPECT_EQ(buffer->header.measureStart, 0);
    EXPECT_EQ(buffer->header.measureEnd, 288 * 210);
    EXPECT_EQ(buffer->columns[0].clef, 2);
    EXPECT_EQ(buffer->columns[0].numerator, 3);

    // The same buffer is used again, so the second collection must replace what the first left in
    // it. The barline's own offset names the measure that it opens.
    offset = barline;
    ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
    EXPECT_EQ(buffer->header.measureStart, 288 * 210);
    EXPECT_EQ(buffer->header.measureEnd, 576 * 210);
    EXPECT_EQ(buffer->header.startState.clef, 2) << "read back from the measure event";
    EXPECT_EQ(buffer->columns[0].numerator, 3);
    // The denominator is kept as a power of two: 4 is stored as 2.
    EXPECT_EQ(buffer->columns[0].log2Denominator, 2);
    // The chord keeps its written length of one quarter although the measure lasts three.
    EXPECT_EQ(buffer->columns[0].stems[0].duration, 96 * 210);
}

// The lanes a measure may use come from its score part: a voice limit of
// 1..4 counts only with the part's limit bit; a stored score part (its last
// flag byte 4, the reader's "as read") keeps all four.
TEST_F(BoundCollection, AllowedVoicesComeFromTheScorePart)
{
    struct Row {
        const char* name;
        std::uint8_t flags;
        std::uint8_t flags3;
        int allowed;
    };
    // With the limit bit set, the high bit of 0x81 is ignored and leaves 1. The counts 0 and 5
    // fall outside 1 to 4 and so mean no limit, which gives 4. Without the bit the count is not
    // looked at.
    const Row rows[] = {
        {"limit bit, two voices", kPartVoiceLimit, 2, 2},
        {"limit bit, one voice, the kept high bit", kPartVoiceLimit, 0x81, 1},
        {"limit bit, a stored part's byte", kPartVoiceLimit, 4, 4},
        {"limit bit, no count", kPartVoiceLimit, 0, 4},
        {"limit bit, five", kPartVoiceLimit, 5, 4},
        {"two voices without the limit bit", 0, 2, 4},
    };
    Empty();
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    // The part is reached through the score's own cursor, so that the flags written in the loop
    // are the ones CollectMeasure finds.
    ScorePart* part = GetScoreCursor(C(), 0)->m_pScorePart;
    for (const Row& row : rows) {
        part->m_bFlags = row.flags;
        part->m_bFlags3 = row.flags3;
        EXPECT_EQ(AllowedVoices(part), row.allowed) << row.name;
        // The limit is checked a second time in the header, to show that the collector applies the
        // same rule. No chord has been written: a stave without any still collects.
        auto buffer = std::make_unique<MeasureBuffer>();
        std::int32_t offset = 0;
        ASSERT_EQ(CollectMeasure(C(), 0, GetObjectStream(C(), 0), *buffer, offset), 1) << row.name;
        EXPECT_EQ(buffer->header.allowedVoices, row.allowed) << row.name;
    }
    // Without a score part nothing sets a limit, so all four lanes may be used.
    EXPECT_EQ(AllowedVoices(nullptr), 4);
}
