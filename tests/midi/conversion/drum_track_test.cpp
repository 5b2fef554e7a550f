// The automatic drum track generated into a score's MIDI mirror: strokes
// stretched onto the score's measures, written in a MIDI file and read back
// by mido.

#include "driver_fixture.h"
#include "midi/conversion/drum_track.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/score_to_midi.h"
#include "support/drum_style_folders.h"
#include "vovdoc/drum_pattern_list.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kQuarter = 96; // ticks

struct Pattern {
    const char* name;
    int from; // 0-based measure
};

class DrumTrack : public DriverFixture
{
protected:
    // One measure per numerator, of that many quarters, on stave 0, with a
    // time signature where the numerator changes; the measures' start
    // ticks, and the tick after the last.
    std::vector<std::int32_t> Write(const std::vector<int>& numerators)
    {
        Shape({1, 1, 1, 1});
        StaveWriter writer = Stave(0, 0, 0);
        GetStaveHeader(C(), 0)->m_rcStaff = {0, 0, 30000, 40};
        std::vector<std::int32_t> starts{0};
        int x = 60;
        int previous = 0;
        for (int numerator : numerators) {
            if (numerator != previous) {
                const int time = writer.Record(OT_TMSG, {static_cast<std::int16_t>(x), 0,
                                                         static_cast<std::int16_t>(x + 10), 40});
                TimeSignatureView(writer.At(time)).m_bNumerator =
                    static_cast<std::uint8_t>(numerator);
                TimeSignatureView(writer.At(time)).m_bDenominator = 4;
                x += 20;
                previous = numerator;
            }
            Quarters(writer, x, std::vector<int>(static_cast<std::size_t>(numerator), 130));
            x += 40 * numerator + 20;
            starts.push_back(starts.back() + kQuarter * numerator);
        }
        return starts;
    }

    // Rebuilds the mirror, then adds the drums of the patterns with the
    // views' updates held off, as the rebuild adds them.
    void Generate(const std::vector<Pattern>& patterns)
    {
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        AddDrums(patterns);
    }
    void AddDrums(const std::vector<Pattern>& patterns)
    {
        CDrumPatternList list;
        for (const Pattern& p : patterns)
            list.AddFrom(p.name, p.from);
        MidiLinkEnableViewUpdates(H(), C(), 0);
        GenerateDrumTrack(H(), C(), list);
        MidiLinkEnableViewUpdates(H(), C(), 1);
    }

    // mido's reading of the saved song.
    std::string ReadBack()
    {
        const fs::path path = m_Folders.Root() / "drums.mid";
        EXPECT_EQ(MidiLinkSaveMidiFile(H(), C(), path.string(), 2), 1);
        const std::string command =
            std::string(ORVANTA_PYTHON) + " " + ORVANTA_READ_DRUMS + " '" + path.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string output;
        char buffer[256];
        while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
            output += buffer;
        return output;
    }

    DrumStyleFolders m_Folders;
};

std::string note(int key, int velocity, std::int32_t tick, std::int32_t length)
{
    std::ostringstream line;
    line << "note 9 " << key << " " << velocity << " " << tick << " " << length << "\n";
    return line.str();
}

// Strokes on the first three beats of a measure from `start`, each half a
// beat of 96 ticks long.
std::string three(std::int32_t start, int k0, int k1, int k2, int v0, int v1, int v2)
{
    return note(k0, v0, start, 48) + note(k1, v1, start + 96, 48) + note(k2, v2, start + 192, 48);
}

// The lines mido prints before the strokes.
const std::string kHeader = "track Drums\npan 9 64 0\n";

} // namespace

// The track is named, on channel 10 with the pan centred; each measure
// plays its beats with the beat length of the score's measure; the measure
// holding the song's last event stays empty.
TEST_F(DrumTrack, PatternsFollowTheScoresMeasures)
{
    ASSERT_TRUE(m_Folders.Written());
    struct Row {
        const char* name;
        std::vector<int> measures;
        std::vector<Pattern> patterns;
        std::string expected; // after the header
    };
    const std::vector<Row> rows = {
        {"a four-beat pattern in 3/4 plays three beats",
         {3, 3, 3},
         {{"Beat Four", 0}},
         three(0, 36, 38, 36, 100, 90, 100) + three(288, 36, 38, 36, 100, 90, 100) +
             three(576, 36, 38, 36, 100, 90, 100)},
        {"a three-beat pattern in 4/4 leaves the fourth beat empty",
         {4, 4},
         {{"Beat Three", 0}},
         three(0, 36, 42, 42, 100, 80, 80) + three(384, 36, 42, 42, 100, 80, 80)},
        {"a long stroke ends a tick before the measure; one at its last tick is dropped",
         {4, 4},
         {{"Long Stroke", 0}},
         note(49, 100, 288, 95) + note(49, 100, 672, 95)},
        {"a two-bar pattern from measure index 3 alternates its bars",
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
         {{"Two Bars", 3}},
         note(36, 100, 3 * 384, 24) + note(38, 100, 4 * 384, 24) + note(36, 100, 5 * 384, 24) +
             note(38, 100, 6 * 384, 24) + note(36, 100, 7 * 384, 24) + note(38, 100, 8 * 384, 24) +
             note(36, 100, 9 * 384, 24)},
        {"strokes of velocity 0 or keys past 127 are skipped",
         {4, 4},
         {{"Mended Strokes", 0}},
         note(41, 90, 192, 24) + note(41, 90, 576, 24)},
        {"a header of no bars and beats plays nothing and divides by nothing",
         {4, 4, 4},
         {{"Zero Header", 0}, {"Beat Three", 1}},
         three(384, 36, 42, 42, 100, 80, 80) + three(768, 36, 42, 42, 100, 80, 80)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write(row.measures);
        Generate(row.patterns);
        EXPECT_EQ(ReadBack(), kHeader + row.expected);
    }
}

TEST_F(DrumTrack, SilentPatternsMakeNoTrack)
{
    ASSERT_TRUE(m_Folders.Written());
    Write({4, 4, 4});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    for (const std::vector<Pattern>& patterns :
         {std::vector<Pattern>{}, std::vector<Pattern>{{"", 0}},
          std::vector<Pattern>{{"Missing", 0}, {"Zero Header", 1}}}) {
        const int tracks = m_pDoc->GetSequence().GetTrackCount();
        AddDrums(patterns);
        EXPECT_EQ(m_pDoc->GetSequence().GetTrackCount(), tracks);
        EXPECT_EQ(ReadBack().find("Drums"), std::string::npos);
    }
}

// A song whose last measure ends with its last note, three quarters in (the
// conversion closes every measure with a measure event; the bridge alone
// need not): that measure stays empty.
TEST_F(DrumTrack, TheMeasureHoldingTheLastEventStaysEmpty)
{
    ASSERT_TRUE(m_Folders.Written());
    Empty();
    for (int measure = 0; measure < 3; ++measure) {
        NoteRequest note;
        note.place.wMeasure = Insert(0, 0, 0, 0, 0, measure * 4 * kQuarter);
        note.nDuration = kQuarter;
        note.nNoteValue = 60;
        for (int beat = 0; beat < (measure < 2 ? 4 : 3); ++beat) {
            note.place.nOffset = beat * kQuarter;
            ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, note), 1);
        }
    }
    ASSERT_EQ(MidiLinkEndUpdate(H(), C()), 1);
    ASSERT_EQ(m_pDoc->GetSequence().GetEndTime(), 2 * 384 + 3 * kQuarter);
    AddDrums({{"Beat Three", 0}});
    EXPECT_EQ(ReadBack(),
              kHeader + three(0, 36, 42, 42, 100, 80, 80) + three(384, 36, 42, 42, 100, 80, 80));
}
