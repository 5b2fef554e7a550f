// Files of tests/data/midi (written by another MIDI program) through the
// note streams and measure preparation.

#include "midi/notation/measure_preparation.h"
#include "midi/notation/stream_dump.h"
#include "midi/sequence/midi_sequence.h"
#include "notation_fixture.h"

namespace
{

std::string Fixture(const std::string& name)
{
    return std::string(ORVANTA_FIXTURES_DIR) + "/midi/" + name;
}

} // namespace

class DataFileTest : public NotationTest
{
protected:
    // The notes and rests of the only track after preparation: "key@tick/value"
    // ("r" for a rest), "|" for a bar marker.
    std::string Prepared(VoiceStreams& voices, int& count)
    {
        CMidiTrack* track = m_doc.GetSequence().GetTrackByNumber(0);
        EXPECT_NE(track, nullptr);
        if (track == nullptr || !PrepareTrackStreams(m_ctx, *track, kAllChannels, voices, count))
            return "";
        PrepareMeasures(m_ctx, voices, count);
        std::string text;
        for (CConvItem* item = voices[0].Head(); item != nullptr; item = item->next) {
            if (!text.empty())
                text += " ";
            if (item->IsBar())
                text += "|";
            else
                text += (item->IsNote() ? std::to_string(item->GetKey()) : std::string("r")) + "@" +
                        std::to_string(item->GetStart()) + "/" + std::to_string(item->valueCode);
        }
        return text;
    }
};

TEST_F(DataFileTest, CMajorScaleWithoutTimeSignatureIsTwoMeasuresOfQuarters)
{
    LoadSong(Fixture("test-c-major-scale.mid"));
    EXPECT_EQ(m_ctx.measureCount, 2);
    EXPECT_EQ(m_ctx.timeSigNumerator, 4);
    EXPECT_EQ(m_ctx.timeSigDenominator, 4);
    VoiceStreams voices;
    int count = 0;
    EXPECT_EQ(Prepared(voices, count), "| 60@0/4 62@96/4 64@192/4 65@288/4 | 67@384/4 69@480/4 "
                                       "71@576/4 72@672/4 |");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m_ctx.clef, kClefTreble);
}

TEST_F(DataFileTest, MultichannelChordsAreChordsOfThree)
{
    LoadSong(Fixture("test-multichannel-chords-0.mid"));
    VoiceStreams voices;
    int count = 0;
    const std::string text = Prepared(voices, count);
    EXPECT_EQ(count, 1);
    // Every tick holds a head and two members, highest first.
    EXPECT_EQ(text.substr(0, text.find(" 72@288")),
              "| 67@0/4 64@0/-4 60@0/-4 69@96/4 65@96/-4 62@96/-4 71@192/4 67@192/-4 64@192/-4");
}
