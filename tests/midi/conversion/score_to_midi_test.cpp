// The score-to-MIDI drivers over a bound score: the whole score rebuilt,
// systems and staves converted with the staff state carried across
// systems, measure refreshes after edits agreeing with a full rebuild.

#include "app/app_settings.h"
#include "driver_fixture.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_beams.h"
#include "midi/conversion/staff_conversion.h"
#include "midi/conversion/symbol_refresh.h"
#include "midi/sequence/meta_event.h"
#include "platform/progress.h"
#include "tempo_fixture.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>

namespace
{

class ScoreToMidi : public DriverFixture
{
};

} // namespace

TEST_F(ScoreToMidi, TwoSystemsPlayOneAfterTheOther)
{
    Shape({1, 1, 2, 1});
    for (int system = 0; system < 2; ++system) {
        StaveWriter writer = Stave(0, system, 0);
        Quarters(writer, 100, {130, 131, 132, 133});
        Quarters(writer, 300, {134, 135, 136, 137});
    }
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> notes = Notes();
    ASSERT_EQ(notes.size(), 16u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].onset, static_cast<std::int32_t>(96 * i)) << i;
        EXPECT_EQ(notes[i].length, 96) << i;
    }
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_EQ(notes[7].key, 79);
    // sbeg, two barlines and send of each system; the second starts where
    // the first ends.
    EXPECT_EQ(MeasureTicks(1),
              (std::vector<std::int32_t>{0, 384, 768, 768, 768, 1152, 1536, 1536}));
    EXPECT_FALSE(State().walkInProgress);
    EXPECT_TRUE(State().endUpdatePending);
    EXPECT_TRUE(State().pushMeasureSettings);
}

TEST_F(ScoreToMidi, WithSyncOffNothingIsConverted)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    Quarters(writer, 100, {130, 131, 132, 133});
    CScoreMidiLink link;
    const bool wasOn = link.EnableMidiSync(false);
    EXPECT_EQ(RebuildMidi(C(), 0, 0), 0);
    EXPECT_EQ(RefreshMidiMeasure(State(), C(), 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(RefreshMidiFrom(State(), C(), 0, 0, 0, 0, 0, false), 0);
    EXPECT_TRUE(Notes().empty());
    link.EnableMidiSync(wasOn);
    EXPECT_EQ(RebuildMidi(C(), 0, 0), 1);
    EXPECT_EQ(Notes().size(), 4u);
}

TEST_F(ScoreToMidi, AStaffStartsWhereThePreviousSystemEnded)
{
    Shape({1, 1, 2, 1});
    StaveWriter first = Stave(0, 0, 0);
    for (int m = 0; m < 10; ++m)
        Quarters(first, 100 + 200 * m, {130, 131, 132, 133});
    StaveWriter second = Stave(0, 1, 0);
    Quarters(second, 100, {134, 135});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> rebuilt = Notes();
    ASSERT_EQ(rebuilt.size(), 42u);
    EXPECT_EQ(rebuilt[40].onset, 3840);
    const std::vector<std::int32_t> ticks = MeasureTicks(1);
    ASSERT_EQ(ticks.size(), 15u);
    EXPECT_EQ(ticks[12], 3840) << "the second system's begin";
    // The second system converted on its own takes its start from the
    // first system's last measure event.
    EXPECT_EQ(RefreshMidiFrom(State(), C(), 0, 0, 1, 0, 0, false), 1);
    EXPECT_EQ(Notes(), rebuilt);
    EXPECT_EQ(MeasureTicks(1), ticks);
}

TEST_F(ScoreToMidi, AMeasureOfSixtyFiveChordsIsLeftSilent)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    Quarters(writer, 100, {130, 131, 132, 133});
    std::vector<int> full(65, 132);
    Quarters(writer, 300, full, 7);
    Quarters(writer, 3000, {134, 135, 136, 137});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> notes = Notes();
    ASSERT_EQ(notes.size(), 8u) << "the first and the last measure";
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_EQ(notes[4].key, 74);
}

// After each seeded random edit of a note's pitch, a stem's value or a
// note's accidental, refreshing the measure it lies in gives the song a full
// rebuild gives.
TEST_F(ScoreToMidi, ARefreshedMeasureEqualsAFullRebuild)
{
    Shape({1, 1, 2, 2});
    struct Place {
        int system;
        int stave;
        int chord;
    };
    std::vector<Place> chords;
    std::mt19937 random(1717);
    std::uniform_int_distribution<int> position(124, 140);
    for (int system = 0; system < 2; ++system)
        for (int stave = 0; stave < 2; ++stave) {
            StaveWriter writer = Stave(0, system, stave);
            for (int m = 0; m < 3; ++m)
                for (int chord : Quarters(
                         writer, 100 + 200 * m,
                         {position(random), position(random), position(random), position(random)}))
                    chords.push_back({system, stave, chord});
        }
    CScoreMidiLink link;
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    std::uniform_int_distribution<std::size_t> pick(0, chords.size() - 1);
    std::uniform_int_distribution<int> kind(0, 2);
    const std::uint8_t values[] = {3, 4, 5};
    const std::uint8_t accidentals[] = {0, 0x80, 0x20, 0x08};
    for (int edit = 0; edit < 40; ++edit) {
        const Place& at = chords[pick(random)];
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, at.system, at.stave));
        std::uint8_t* chord = GetObjectStream(C(), 0) + at.chord;
        std::uint8_t* stem = chord + RecordSizeOf(chord);
        std::uint8_t* note = stem + RecordSizeOf(stem);
        switch (kind(random)) {
        case 0:
            note[9] = static_cast<std::uint8_t>(position(random));
            break;
        case 1:
            StemView(stem).m_bValue = values[random() % 3];
            break;
        default:
            note[10] = accidentals[random() % 4];
            break;
        }
        link.RefreshMidiMeasure(C(), 0, at.chord);
        const std::vector<SongNote> refreshed = Notes();
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        ASSERT_EQ(refreshed, Notes()) << "edit " << edit;
    }
}

TEST_F(ScoreToMidi, TyingANoteIntoTheNextMeasureConvertsThatMeasureToo)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    const std::vector<int> first = Quarters(writer, 100, {130, 131, 132, 133});
    const std::vector<int> second = Quarters(writer, 300, {133, 134, 135, 136});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    ASSERT_EQ(Notes().size(), 8u);

    // The last note of the first measure is tied to the first of the next;
    // only the first measure is refreshed.
    const auto noteOf = [&writer](int chord) {
        std::uint8_t* stem = writer.At(chord) + RecordSizeOf(writer.At(chord));
        return stem + RecordSizeOf(stem);
    };
    noteOf(first[3])[11] |= 0x80;
    noteOf(second[0])[11] |= 0x08;
    CScoreMidiLink link;
    link.RefreshMidiMeasure(C(), 0, first[0]);
    const std::vector<SongNote> refreshed = Notes();
    ASSERT_EQ(refreshed.size(), 7u) << "the tie makes one note of two";
    EXPECT_EQ(refreshed[3].length, 192);
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    EXPECT_EQ(refreshed, Notes());
}

// After each seeded random symbol edit (a barline put before a chord, a
// clef or a key signature put before one), refreshing from the edit as the
// editing operations do gives the song and the measure ticks of a full
// rebuild: a barline's own range, a clef or key up to the end of the score
// part. One staff to a system: a barline put into one staff of several
// makes their measures disagree, which no edit of the program does.
TEST_F(ScoreToMidi, ARefreshAfterASymbolEditEqualsAFullRebuild)
{
    constexpr int kSystems = 3;
    Shape({1, 1, kSystems, 1});
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> position(124, 140);
    for (int system = 0; system < kSystems; ++system) {
        StaveWriter writer = Stave(0, system, 0);
        for (int m = 0; m < 3; ++m)
            Quarters(writer, 100 + 200 * m,
                     {position(random), position(random), position(random), position(random)});
    }
    CScoreMidiLink link;
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    // The chords of cursor 0's stave.
    const auto chordsOfStave = [this] {
        std::vector<int> chords;
        const std::uint8_t* stream = GetObjectStream(C(), 0);
        for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at))
            if (HasTag(stream + at, "vrte"))
                chords.push_back(at);
        return chords;
    };
    for (int edit = 0; edit < 30; ++edit) {
        const int system = static_cast<int>(random() % kSystems);
        const int stave = 0;
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, system, stave));
        const std::vector<int> chords = chordsOfStave();
        const int before = chords[random() % chords.size()];
        const int kind = static_cast<int>(random() % 3);
        const int types[] = {OT_BARL, OT_CLEF, OT_KYSG};
        ASSERT_GE(GoToObject(C(), 0, before), 0);
        std::uint8_t* record =
            NewObject(C(), 0, g_VovObjTypes[types[kind]].m_bSize, types[kind]);
        ASSERT_NE(record, nullptr) << "edit " << edit;
        const int at = GetObjectOffset(C(), 0);
        if (kind == 1)
            ClefView(record).m_bClef = static_cast<std::uint8_t>(1 + random() % 3);
        if (kind == 2) {
            KeySignatureView(record).m_bKind = static_cast<std::uint8_t>(random() % 2);
            KeySignatureView(record).m_bCount = static_cast<std::uint8_t>(1 + random() % 4);
        }
        if (kind == 0) {
            const SymbolPosition from{stave, at, system, 0, 0};
            ASSERT_EQ(RefreshMidiForSymbol(State(), C(), 0, from, from, false), 1)
                << "edit " << edit;
        } else {
            link.RefreshMidiUpTo(C(), 0, at, MakeScorePos(0, 0, system, stave), -1);
        }
        const std::vector<SongNote> refreshed = Notes();
        const std::vector<std::int32_t> ticks = MeasureTicks(1);
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        ASSERT_EQ(refreshed, Notes()) << "edit " << edit << " of kind " << kind;
        ASSERT_EQ(ticks, MeasureTicks(1)) << "edit " << edit << " of kind " << kind;
    }
}

TEST_F(ScoreToMidi, ABarlinePutMidMeasureConvertsBothHalvesAndLaterMeasuresFollow)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    const std::vector<int> first = Quarters(writer, 100, {130, 131, 132, 133});
    Quarters(writer, 300, {134, 135, 136, 137});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);

    ASSERT_GE(GoToObject(C(), 0, first[2]), 0);
    ASSERT_NE(NewObject(C(), 0, g_VovObjTypes[OT_BARL].m_bSize, OT_BARL), nullptr);
    const int barline = GetObjectOffset(C(), 0);
    const SymbolPosition at{0, barline, 0, 0, 0};
    ASSERT_EQ(RefreshMidiForSymbol(State(), C(), 0, at, at, false), 1);
    EXPECT_NE(BarlineView(GetObjectStream(C(), 0) + barline).m_wMidiHandle, 0);
    const std::vector<SongNote> refreshed = Notes();
    const std::vector<std::int32_t> ticks = MeasureTicks(1);
    ASSERT_EQ(ticks.size(), 5u);
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    EXPECT_EQ(refreshed, Notes());
    EXPECT_EQ(ticks, MeasureTicks(1));
}

TEST_F(ScoreToMidi, AClefChangedUpToTheEndReconvertsEveryLaterSystem)
{
    Shape({1, 1, 2, 1});
    StaveWriter writer = Stave(0, 0, 0);
    const int clef = writer.Record(OT_CLEF);
    ClefView(writer.At(clef)).m_bClef = 2;
    Quarters(writer, 100, {130, 131, 132, 133});
    StaveWriter second = Stave(0, 1, 0);
    Quarters(second, 100, {134, 135, 136, 137});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> before = Notes();

    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    ClefView(GetObjectStream(C(), 0) + clef).m_bClef = 1;
    CScoreMidiLink link;
    link.RefreshMidiUpTo(C(), 0, clef, MakeScorePos(0, 0, 0, 0), -1);
    const std::vector<SongNote> refreshed = Notes();
    EXPECT_NE(refreshed[7].key, before[7].key) << "the second system follows the clef";
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    EXPECT_EQ(refreshed, Notes());
}

namespace
{

class RecordingProgress : public platform::IProgressWindow
{
public:
    void Open(bool) override { ++m_nOpened; }
    void Close() override {}
    void ShowMessage(const std::string& text) override { m_strMessage = text; }
    void ShowBar(int, int high, int position) override
    {
        m_nHigh = high;
        m_aPositions.push_back(position);
    }
    void Pump() override {}
    int m_nOpened = 0;
    int m_nHigh = 0;
    std::string m_strMessage;
    std::vector<int> m_aPositions;
};

} // namespace

TEST_F(ScoreToMidi, TwentyStavesShowProgressStepByStaffAndNineteenNone)
{
    for (const int staves : {19, 20}) {
        Shape({1, 1, 1, staves});
        RecordingProgress progress;
        platform::IProgressWindow* previous = platform::SetProgressWindow(&progress);
        EXPECT_EQ(RebuildMidi(C(), 0, 0), 1);
        platform::SetProgressWindow(previous);
        if (staves == 19) {
            EXPECT_EQ(progress.m_nOpened, 0);
            continue;
        }
        EXPECT_EQ(progress.m_nOpened, 1);
        EXPECT_EQ(progress.m_strMessage, "MIDI creation, please wait...");
        EXPECT_EQ(progress.m_nHigh, 20);
        ASSERT_FALSE(progress.m_aPositions.empty());
        EXPECT_EQ(progress.m_aPositions.back(), 20) << "one step per staff";
    }
}

TEST_F(ScoreToMidi, BeamsAreJoinedAcrossBarlinesOnlyWithDoNotBreak)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    Quarters(writer, 100, {130, 131});
    const std::uint8_t kept = g_VovViewBlock.Byte(0);
    g_VovViewBlock.SetByte(0, static_cast<std::uint8_t>(kept & 0x7F));
    EXPECT_FALSE(CrossMeasureBeamsKept());
    EXPECT_FALSE(JoinBeamsAcrossBarlines(C(), 0));
    g_VovViewBlock.SetByte(0, static_cast<std::uint8_t>(kept | 0x80));
    EXPECT_TRUE(CrossMeasureBeamsKept());
    g_VovViewBlock.SetByte(0, kept);
}

// A grace note before the beat of the second measure takes its time from
// the first measure's last note, which the conversion of the second
// measure re-converts; on the beat the first measure is left as it is and
// the grace shortens the second's first note. Refreshing the second measure
// alone gives what the full rebuild gave.
TEST_F(ScoreToMidi, AGraceBeforeTheBeatShortensThePreviousMeasuresLastNote)
{
    struct Row {
        const char* name;
        int beforeBeat;
        std::int32_t lastLength; // of the first measure's last note
        std::int32_t graceOnset;
        std::int32_t mainOnset;
    };
    const Row rows[] = {
        {"before the beat", 1, 84, 372, 384},
        {"on the beat", 0, 96, 384, 396},
    };
    const int kept = GetGraceNoteTimingOption();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetGraceNoteTimingOption(row.beforeBeat, nullptr, 0, 0);
        Shape({1, 1, 1, 1});
        StaveWriter writer = Stave(0, 0, 0);
        Quarters(writer, 100, {130, 131, 132, 133});
        StemPlan grace = StemWithNotes({128});
        grace.value = 5;
        writer.Chord(290, {grace}, true);
        const std::vector<int> second = Quarters(writer, 310, {134, 135, 136, 137});
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        const std::vector<SongNote> rebuilt = Notes();
        ASSERT_EQ(rebuilt.size(), 9u);
        const auto at = [&rebuilt](int key) {
            return *std::find_if(rebuilt.begin(), rebuilt.end(),
                                 [key](const SongNote& n) { return n.key == key; });
        };
        EXPECT_EQ(at(72).onset, 288) << "the first measure's last note";
        EXPECT_EQ(at(72).length, row.lastLength);
        EXPECT_EQ(at(64).onset, row.graceOnset) << "the grace";
        EXPECT_EQ(at(64).length, 12);
        EXPECT_EQ(at(74).onset, row.mainOnset) << "the second measure's first note";

        CScoreMidiLink link;
        link.RefreshMidiMeasure(C(), 0, second[1]);
        EXPECT_EQ(Notes(), rebuilt);
    }
    SetGraceNoteTimingOption(kept, nullptr, 0, 0);
}

// The beam records of a converted measure follow the groups the stems'
// beam bytes make: a missing "beam" and "bea~" are inserted, a "bea~" on a
// stem that heads a group is replaced by a "beam", and the measure is
// converted once more over the changed stave; converting it again changes
// nothing.
TEST_F(ScoreToMidi, BeamRecordsAreMadeToMatchTheGroupsAndTheMeasureConvertedAgain)
{
    struct Row {
        const char* name;
        std::vector<int> firstAttachments;
        std::vector<int> secondAttachments;
    };
    const Row rows[] = {
        {"no records", {}, {}},
        {"a continuation on the head", {OT_BEAM_PART}, {}},
        {"a head's record on the second stem", {}, {OT_BEAM}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shape({1, 1, 1, 1});
        StaveWriter writer = Stave(0, 0, 0);
        const std::vector<std::vector<int>> attachments = {row.firstAttachments,
                                                          row.secondAttachments};
        for (int n = 0; n < 4; ++n) {
            StemPlan plan = StemWithNotes({130 + n});
            plan.value = n < 2 ? 5 : 4;
            if (n < 2)
                plan.attachments = attachments[static_cast<std::size_t>(n)];
            const int chord = writer.Chord(100 + 40 * n, {plan});
            if (n < 2) {
                StemRecord& stem = StemView(writer.At(chord + RecordSizeOf(writer.At(chord))));
                stem.m_bShape = static_cast<std::uint8_t>(stem.m_bShape | kStemBeamed);
                stem.m_bBeams = n == 0 ? 0x01 : 0x10;
            }
        }
        writer.Barline(300);
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);

        // The beam records of the stave, in order: (tag, id, stems, part).
        const auto beams = [&] {
            std::vector<std::tuple<std::string, int, int, int>> found;
            const std::uint8_t* stream = GetObjectStream(C(), 0);
            for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0;
                 at += RecordSizeOf(stream + at)) {
                if (HasTag(stream + at, "beam"))
                    found.emplace_back("beam", BeamView(stream + at).m_nId,
                                       BeamView(stream + at).m_bStems, 0);
                if (HasTag(stream + at, "bea~"))
                    found.emplace_back("bea~", BeamPartView(stream + at).m_nId,
                                       BeamPartView(stream + at).m_bStems,
                                       BeamPartView(stream + at).m_bPart);
            }
            return found;
        };
        const auto made = beams();
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(std::get<0>(made[0]), "beam");
        EXPECT_EQ(std::get<0>(made[1]), "bea~");
        EXPECT_NE(std::get<1>(made[0]), 0);
        EXPECT_EQ(std::get<1>(made[1]), std::get<1>(made[0])) << "one group";
        EXPECT_EQ(std::get<2>(made[0]), 2);
        EXPECT_EQ(std::get<2>(made[1]), 2);
        EXPECT_EQ(std::get<3>(made[1]), 1);
        const std::vector<SongNote> notes = Notes();
        ASSERT_EQ(notes.size(), 4u);
        EXPECT_EQ(std::vector<std::int32_t>({notes[0].onset, notes[1].onset, notes[2].onset,
                                             notes[3].onset}),
                  std::vector<std::int32_t>({0, 48, 96, 192}))
            << "the second attempt timed the changed stave";

        const std::uint8_t* stream = GetObjectStream(C(), 0);
        const std::vector<std::uint8_t> before(stream, stream + GetStaveHeader(C(), 0)->m_nUsed);
        ASSERT_EQ(RefreshMidiMeasure(State(), C(), 0, 0, nullptr, nullptr), 1);
        stream = GetObjectStream(C(), 0);
        EXPECT_EQ(std::vector<std::uint8_t>(stream, stream + GetStaveHeader(C(), 0)->m_nUsed),
                  before)
            << "a second conversion changes nothing";
        EXPECT_EQ(Notes(), notes);
    }
}

// The graphical tempo controller's points go into the MIDI: a point of
// measure 2 at 96 ticks becomes a tempo event 96 ticks into that measure.
TEST_F(ScoreToMidi, TempoControllerPointsGoIntoTheMidi)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    GetStaveHeader(C(), 0)->m_rcStaff = {0, 0, 1000, 40};
    Quarters(writer, 100, {130, 131, 132, 133});
    Quarters(writer, 300, {134, 135, 136, 137});
    std::uint8_t* stream = GetObjectStream(C(), 0);
    int number = 2;
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at))
        if (HasTag(stream + at, "barl"))
            BarlineView(stream + at).m_nMeasure = static_cast<std::int16_t>(number++);
    TestTempoScore host(*m_pScore);
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(2, 96, 100);
    ASSERT_EQ(buffer.PackPoints(), PackResult::Packed);

    C()->m_nTempo = 90;
    const auto tempos = [this] {
        std::vector<std::pair<std::int32_t, std::uint32_t>> found;
        const CEventList& list = Track(0)->GetEvents();
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
            if (event->IsMetaType(kMetaTempo)) {
                const auto* meta = static_cast<const CMetaEvent*>(event);
                found.emplace_back(event->GetAbsoluteTime(),
                                   static_cast<std::uint32_t>(meta->GetByte(0)) << 16 |
                                       static_cast<std::uint32_t>(meta->GetByte(1)) << 8 |
                                       meta->GetByte(2));
            }
        return found;
    };
    const std::pair<std::int32_t, std::uint32_t> point{384 + 96, 600000u};
    const std::pair<std::int32_t, std::uint32_t> scoreTempo{0, 666667u};
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    auto rebuilt = tempos();
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), point), rebuilt.end());
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), scoreTempo), rebuilt.end())
        << "a rebuild always starts at the score's tempo";
    // Refresh MIDI leaves the start to the controller that holds points.
    ASSERT_EQ(RebuildMidiKeepCursor(C(), 0), 1);
    auto refreshed = tempos();
    EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), point), refreshed.end());
    EXPECT_EQ(std::find(refreshed.begin(), refreshed.end(), scoreTempo), refreshed.end());
}

// A played note is shown at its measure's position key and its own record
// offset: every note of a system must name that system, and the offset of
// one of that system's chords, or the score view lights a note elsewhere.
TEST_F(ScoreToMidi, EachNoteNamesTheSystemAndChordItPlays)
{
    Shape({1, 1, 3, 1});
    // The systems hold one, two and one measures, so that a key one system
    // off would name a chord offset of another count of notes.
    std::vector<std::vector<int>> chords(3);
    const int measures[] = {1, 2, 1};
    for (int system = 0; system < 3; ++system) {
        StaveWriter writer = Stave(0, system, 0);
        for (int m = 0; m < measures[system]; ++m) {
            const std::vector<int> written = Quarters(writer, 100 + 200 * m, {130, 131, 132, 133});
            chords[static_cast<std::size_t>(system)].insert(
                chords[static_cast<std::size_t>(system)].end(), written.begin(), written.end());
        }
    }
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);

    // Each system's notes in time order, with the key and offset they carry.
    std::vector<std::vector<std::pair<int, int>>> played(3);
    bool parented = true;
    ForEachEvent([&](int /*slot*/, CMidiEvent* event) {
        if (!event->IsNoteOn())
            return;
        parented = parented && event->GetParent() != nullptr;
        if (event->GetParent() == nullptr)
            return;
        const std::int32_t onset = event->GetAbsoluteTime();
        const int system = onset < 384 ? 0 : onset < 3 * 384 ? 1 : 2;
        played[static_cast<std::size_t>(system)].emplace_back(event->GetParent()->GetKeySystem(),
                                                              event->GetBar());
    });
    ASSERT_TRUE(parented) << "a note without its measure";
    for (int system = 0; system < 3; ++system) {
        SCOPED_TRACE(system);
        const auto& notes = played[static_cast<std::size_t>(system)];
        const auto& offsets = chords[static_cast<std::size_t>(system)];
        ASSERT_EQ(notes.size(), offsets.size());
        for (std::size_t n = 0; n < notes.size(); ++n) {
            EXPECT_EQ(notes[n].first, system) << "note " << n;
            // The note's record lies in its chord: after the chord's start,
            // before the next chord's.
            EXPECT_GT(notes[n].second, offsets[n]) << "note " << n;
            if (n + 1 < offsets.size()) {
                EXPECT_LT(notes[n].second, offsets[n + 1]) << "note " << n;
            }
        }
    }
}

// A head drawn on the neighbouring stave of a grand staff (treble over
// bass) sounds under that stave's clef and key signature, from a full
// rebuild and from a refresh of its own stave alone; the chord's other head
// keeps its own stave's.
TEST_F(ScoreToMidi, AHeadOnTheNeighbouringStaveSoundsUnderThatStavesClefAndKey)
{
    constexpr std::uint8_t kOnStaveBelow = 0x10;
    constexpr std::uint8_t kOnStaveAbove = 0x20;
    constexpr int kOwnPosition = 132; // treble B4 (71), bass D3 (50)
    struct Case {
        const char* name;
        int upperSharps; // the treble stave's key signature; the bass stave has none
        int stave;       // the stave the chord's stem stands on
        std::uint8_t placement;
        int position;
        int crossKey; // the key of the head drawn on the other stave
        int ownKey;
    };
    const Case cases[] = {
        {"bottom line lent upward: treble E4", 0, 1, kOnStaveAbove, 128, 64, 50},
        {"first space lent upward under one sharp: F#4", 1, 1, kOnStaveAbove, 129, 66, 50},
        {"top line lent downward: bass A3", 0, 0, kOnStaveBelow, 136, 57, 71},
        {"first space lent downward, the treble sharp left behind: A2", 1, 0, kOnStaveBelow, 129,
         45, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape({1, 1, 1, 2});
        for (int stave = 0; stave < 2; ++stave) {
            StaveWriter writer = Stave(0, 0, stave);
            const int clef = writer.Record(OT_CLEF);
            ClefView(writer.At(clef)).m_bClef = static_cast<std::uint8_t>(stave == 0 ? 1 : 2);
            if (stave == 0 && c.upperSharps != 0) {
                const int key = writer.Record(OT_KYSG);
                KeySignatureView(writer.At(key)).m_bKind = 16;
                KeySignatureView(writer.At(key)).m_bCount =
                    static_cast<std::uint8_t>(c.upperSharps);
            }
            StemPlan chord = StemWithNotes({});
            chord.notes = {NotePlan{kOwnPosition}};
            if (stave == c.stave)
                chord.notes.push_back(NotePlan{c.position, c.placement});
            writer.Chord(60, {chord});
            writer.Barline(100);
        }
        // The count the editor keeps of the heads a stave takes from the
        // one above.
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 1));
        GetStaveHeader(C(), 0)->m_nFromAbove = c.placement == kOnStaveBelow ? 1 : 0;

        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        const std::vector<SongNote> rebuilt = Notes();
        const int lending = m_pDoc->GetVoiceTrack(0, c.stave + 1); // staff ids from 1
        std::vector<int> keys;
        for (const SongNote& note : rebuilt)
            if (note.track == lending)
                keys.push_back(note.key);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<int>{std::min(c.crossKey, c.ownKey),
                                          std::max(c.crossKey, c.ownKey)}));

        EXPECT_EQ(RefreshMidiFrom(State(), C(), 0, c.stave, 0, 0, 0, false), 1);
        EXPECT_EQ(Notes(), rebuilt) << "the lending stave converted alone";
        ASSERT_EQ(RebuildMidi(C(), kWorkCursor, 0), 1);
        EXPECT_EQ(Notes(), rebuilt) << "rebuilt walking in the work cursor";
    }
}
