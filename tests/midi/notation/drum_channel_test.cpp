// Songs that play drums on channel 10, written by LilyPond, converted as
// View > Convert MIDI to VOV converts them: no staff takes the drums, and
// the user is told so; a song of drums alone is nothing to convert.

#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/score/midi_to_notation.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "notation_fixture.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The program's conversion in a frames object that records what the user is
// told.
class CReportingFrames : public IMidiLinkFrames
{
public:
    int MidiToNotation(ScoreHeader* header, CScore* score, CMidDoc& source, bool& empty) override
    {
        const int result = ::MidiToNotation(header, score, source, empty);
        // The new score's own MIDI document goes on, as in the program.
        if (result != 0 && score != nullptr)
            if (CMidDoc* bound = MidiLinkFind(header, score->GetContext()))
                bound->MakeCurrent();
        return result;
    }
    void ReportNothingToConvert(bool drumChannelLeftOut) override
    {
        ++m_nNothing;
        m_bNothingSaidDrums = drumChannelLeftOut;
    }
    void ReportDrumChannelLeftOut() override { ++m_nDrumReports; }

    int m_nNothing = 0;
    bool m_bNothingSaidDrums = false;
    int m_nDrumReports = 0;
};

// Answers the options dialog with its defaults.
class CDefaultOptions : public IMidiToVovDialog
{
public:
    CDefaultOptions() : m_pPrevious(SetMidiToVovDialog(this)) {}
    ~CDefaultOptions() override { SetMidiToVovDialog(m_pPrevious); }
    CDefaultOptions(const CDefaultOptions&) = delete;
    CDefaultOptions& operator=(const CDefaultOptions&) = delete;
    bool DoModal(MidiToVovOptions& options) override
    {
        options.onsetIndex = kGridDefaultIndex;
        options.durationIndex = kGridDefaultIndex;
        options.maxVoicesIndex = 3;
        options.endMode = 0;
        options.lengthMode = 2;
        options.measuresPerSystemIndex = 0;
        options.systemsPerPageIndex = 0;
        return true;
    }

private:
    IMidiToVovDialog* m_pPrevious;
};

// LilyPond's MIDI files of a melody with a drum part, and of the drums alone.
struct DrumSongs {
    std::string band;
    std::string drums;
};

const DrumSongs& DrumSongFiles()
{
    static const DrumSongs songs = [] {
        const std::string dir = ::testing::TempDir() + "drum-songs";
        RunTool("mkdir -p " + dir);
        const std::string drums = "\\new DrumStaff \\drummode { bd4 sn4 bd4 sn4 | bd4 sn4 hh2 }";
        std::ofstream(dir + "/band.ly")
            << "\\version \"2.24.0\"\n\\score { << \\new Staff { c'4 d'4 e'4 f'4 | g'1 } "
            << drums << " >> \\midi { } }\n";
        std::ofstream(dir + "/drums.ly")
            << "\\version \"2.24.0\"\n\\score { << " << drums << " >> \\midi { } }\n";
        EXPECT_TRUE(RunTool("cd " + dir + " && lilypond --loglevel=ERROR band.ly drums.ly"));
        for (const char* name : {"band", "drums"})
            RunTool("cd " + dir + " && mv " + name + ".midi " + name + ".mid");
        return DrumSongs{dir + "/band.mid", dir + "/drums.mid"};
    }();
    return songs;
}

// The notes of the selected stave.
int NotesOfStave(CScore& score)
{
    int notes = 0;
    ScoreContext* context = score.GetContext();
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextObject(context, 0))
        notes += GetObjectType(object) == OT_NOTE ? 1 : 0;
    return notes;
}

class DrumChannelTest : public ::testing::Test
{
protected:
    DrumChannelTest()
        : m_pPreviousLink(SetMidiLink(&m_Link)), m_pPreviousFrames(SetMidiLinkFrames(&m_Frames)),
          m_nSavedVoices(GetMaxVoices())
    {
    }
    ~DrumChannelTest() override
    {
        m_Doc.DeleteContents();
        SetCurrentMidiDoc(nullptr);
        SetMidiLinkFrames(m_pPreviousFrames);
        SetMidiLink(m_pPreviousLink);
        SetMaxVoices(m_nSavedVoices);
    }

    // View > Convert MIDI to VOV on the song: its result.
    int Convert(const std::string& path)
    {
        EXPECT_TRUE(m_Song.OpenMidiFile(path, false)) << path;
        EXPECT_TRUE(m_Doc.CreateScore());
        // The new score's MIDI document became the current one: the song
        // to convert is made current again, as the program does.
        m_Song.MakeCurrent();
        return MidiLinkConvertMidiToNotation(m_Doc.GetHeader(), m_Doc.GetScore());
    }

    CScoreMidiLink m_Link;
    CReportingFrames m_Frames;
    CDefaultOptions m_Options;
    CMidDoc m_Song;
    CEMFDoc m_Doc;

private:
    IMidiLink* m_pPreviousLink;
    IMidiLinkFrames* m_pPreviousFrames;
    int m_nSavedVoices;
};

} // namespace

// A band song: the melody gets its staff with its notes, the drum track an
// empty staff, and the user is told that the drum channel was not converted.
TEST_F(DrumChannelTest, ABandSongSaysTheDrumsWereNotConverted)
{
    ASSERT_EQ(Convert(DrumSongFiles().band), 1);
    EXPECT_EQ(m_Frames.m_nDrumReports, 1);
    EXPECT_EQ(m_Frames.m_nNothing, 0);
    CScore& score = *m_Doc.GetScore();
    ASSERT_NE(score.SelectPage(0, 0), 0);
    ASSERT_NE(score.SelectSystem(0, 0), 0);
    ASSERT_EQ(score.GetStaveCount(0), 2);
    ASSERT_NE(score.SelectStave(0, 0), 0);
    EXPECT_EQ(NotesOfStave(score), 5) << "the melody";
    ASSERT_NE(score.SelectStave(0, 1), 0);
    EXPECT_EQ(NotesOfStave(score), 0) << "no drum notes";
}

// Drums alone: nothing to convert, and the message says why.
TEST_F(DrumChannelTest, DrumsAloneAreNothingToConvertAndSaySo)
{
    EXPECT_EQ(Convert(DrumSongFiles().drums), 0);
    EXPECT_EQ(m_Frames.m_nNothing, 1);
    EXPECT_TRUE(m_Frames.m_bNothingSaidDrums);
    EXPECT_EQ(m_Frames.m_nDrumReports, 0);
}
