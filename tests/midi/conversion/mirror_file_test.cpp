// A score's MIDI mirror built through the bridge as the score-to-MIDI
// conversion builds it, saved by the song's file writer and read back by
// other programs: midicsv's dump against a reviewed reference, and mido's
// reading of the song's timing.
//
// The mirror: two staves of four measures in one system, 3/4 then 2/4, two
// sharps, tempo 90; the upper staff with a lyric, an accented note and a
// note tied across the barline, the lower one with its volume and the
// sustain pedal. data/two_staff_mirror.csv is midicsv's dump of the file
// this test writes (midicsv 1.1), checked by hand against that content: one
// tempo of 666,667 microseconds at tick 0, 3/4 and the key of two sharps at
// 0 and 2/4 at 576, the tied pair sounding as one note across the barline
// at 288, the accent as velocity 96 over 80, the volume on the lower staff's
// channel, the pedal down at the third measure and up within the fourth, and
// no trace of the measure events. A change to the writer or the bridge that
// alters the file shows as a difference here.

#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_measure_content.h"
#include "mirror_fixture.h"
#include "smf_test_support.h"

#include <fstream>
#include <sstream>

namespace
{

std::vector<std::string> linesOf(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class MirrorFileTest : public MirrorFixture
{
protected:
    // The measure events of one staff at the measures' starts and the end.
    std::vector<std::uint16_t> Staff(int stave)
    {
        std::vector<std::uint16_t> measures;
        for (const std::int32_t tick : kBarlines)
            measures.push_back(Insert(0, 0, 0, stave, stave, tick));
        return measures;
    }

    void Note(int voice, std::uint16_t measure, std::int32_t offset, int pitch,
              std::int32_t duration, NoteRequest note = {})
    {
        note.place.wMeasure = measure;
        note.place.nOffset = offset;
        note.bFirst = static_cast<std::uint8_t>(voice + 1);
        note.nNoteValue = pitch;
        note.nDuration = duration;
        note.nVelocity = 80;
        ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, voice, note), 1);
    }

    void Build()
    {
        Empty();
        const std::vector<std::uint16_t> upper = Staff(0);
        const std::vector<std::uint16_t> lower = Staff(1);
        ASSERT_EQ(MidiLinkSetTempo(H(), C(), false, 0, 0, 0, 0, 90, 0, 0), 1);
        ASSERT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, upper[0], 3, 4), 1);
        ASSERT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, upper[2], 2, 4), 1);
        ASSERT_EQ(MidiLinkInsertKeySignature(H(), C(), 0, 0, upper[0], 2, false), 1);
        ASSERT_EQ(MidiLinkInsertKeySignature(H(), C(), 0, 1, lower[0], 2, true), 1);

        ContentPlace place;
        place.wMeasure = upper[0];
        ASSERT_EQ(MidiLinkInsertLyric(H(), C(), 0, 0, place, "Sing"), 1);
        Note(0, upper[0], 0, 74, 96);
        NoteRequest accented;
        accented.nAccent = 20;
        Note(0, upper[0], 96, 73, 96, accented);
        NoteRequest tiedOn;
        tiedOn.bTiedToNext = true;
        Note(0, upper[0], 192, 71, 96, tiedOn);
        NoteRequest tiedFrom;
        tiedFrom.bTiedFromPrevious = true;
        Note(0, upper[1], 0, 71, 96, tiedFrom);
        Note(0, upper[2], 0, 69, 192);
        Note(0, upper[3], 0, 66, 192);

        place.wMeasure = lower[0];
        ASSERT_EQ(MidiLinkInsertVolumeEvent(H(), C(), 0, 1, place, 2, 0, 90), 1);
        Note(1, lower[0], 0, 50, 288);
        Note(1, lower[1], 0, 45, 288);
        place.wMeasure = lower[2];
        ASSERT_EQ(MidiLinkInsertPedalEvent(H(), C(), 0, 1, place, 2, 0, true), 1);
        Note(1, lower[2], 0, 43, 192);
        place.wMeasure = lower[3];
        place.nOffset = 96;
        ASSERT_EQ(MidiLinkInsertPedalEvent(H(), C(), 0, 1, place, 2, 0, false), 1);
        Note(1, lower[3], 0, 38, 192);
        ASSERT_EQ(MidiLinkEndUpdate(H(), C()), 1);
    }

    static constexpr std::int32_t kBarlines[] = {0, 288, 576, 768, 960};
    ScratchDir m_Folder;
};

TEST_F(MirrorFileTest, MidicsvDumpsTheReviewedReference)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    const std::string path = m_Folder.Path("mirror.mid");
    ASSERT_EQ(MidiLinkSaveMidiFile(H(), C(), path, 2), 1);
    const std::optional<std::string> dump = RunCommand("midicsv '" + path + "'");
    ASSERT_TRUE(dump.has_value()) << "midicsv refused the file (tools/packages/midi.txt)";
    std::istringstream written(*dump);
    std::ifstream reference(std::string(ORVANTA_MIRROR_DATA) + "/two_staff_mirror.csv");
    ASSERT_TRUE(reference.is_open());
    EXPECT_EQ(linesOf(written), linesOf(reference));
}

TEST_F(MirrorFileTest, MidoReadsTheSongsTiming)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    const std::string path = m_Folder.Path("mirror.mid");
    ASSERT_EQ(MidiLinkSaveMidiFile(H(), C(), path, 2), 1);
    const std::optional<std::string> read =
        RunCommand(std::string(ORVANTA_PYTHON) + " " + ORVANTA_READ_MIRROR + " '" + path + "'");
    ASSERT_TRUE(read.has_value()) << "mido refused the file (tools/packages/midi.txt)";
    std::istringstream lines(*read);
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{
                                  "format 1 division 96",
                                  "smpte 0 0 0 0 0 0",
                                  "tempo 0 666667",
                                  "time 0 3 4",
                                  "key 0 D",
                                  "time 576 2 4",
                                  "key 0 D",
                                  "key 0 D",
                                  "unknown 0",
                              }));
}

} // namespace
