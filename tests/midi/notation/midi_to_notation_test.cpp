// Whole conversions of MIDI files into scores, read back from the store:
// the staves each file gets, the notes spelled from clef, position and
// accidental, the barlines, signatures and rests, the options loop's way
// back after the Single Voice notice, and the files with nothing to convert.

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/track_keys.h"
#include "midi/notation/score/midi_to_notation.h"
#include "midi/notation/score/staff_writer.h"
#include "midi/notation/score/tempo_marks.h"
#include "midi/notation/score/tied_notes.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/score_tempo_controllers.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/object_stream.h"
#include "store/part_names.h"
#include "store/score_cursor.h"
#include "store/records/record_view.h"
#include "platform/progress.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::string Fixture(const std::string& name)
{
    return std::string(ORVANTA_FIXTURES_DIR) + "/midi/" + name;
}

// Answers the dialog with its defaults (what OK right away gives), changed
// by the test, and counts the showings.
class ScriptedMidiToVovDialog : public IMidiToVovDialog
{
public:
    ScriptedMidiToVovDialog() : m_pPrevious(SetMidiToVovDialog(this)) {}
    ~ScriptedMidiToVovDialog() override { SetMidiToVovDialog(m_pPrevious); }
    ScriptedMidiToVovDialog(const ScriptedMidiToVovDialog&) = delete;
    ScriptedMidiToVovDialog& operator=(const ScriptedMidiToVovDialog&) = delete;

    bool DoModal(MidiToVovOptions& options) override
    {
        ++shown;
        if (answers.empty())
            return false;
        const MidiToVovOptions preset = options;
        options = answers.front();
        answers.erase(answers.begin());
        options.singleTrack = preset.singleTrack;
        options.systemsPerPageLimit = preset.systemsPerPageLimit;
        return true;
    }

    static MidiToVovOptions Defaults(bool byChannel = false)
    {
        MidiToVovOptions options;
        options.byChannel = byChannel ? 1 : 0;
        options.onsetIndex = kGridDefaultIndex;
        options.durationIndex = kGridDefaultIndex;
        options.maxVoicesIndex = 3;
        options.endMode = 0;
        options.lengthMode = 2;
        options.measuresPerSystemIndex = 0;
        options.systemsPerPageIndex = 0;
        return options;
    }

    std::vector<MidiToVovOptions> answers;
    int shown = 0;

private:
    IMidiToVovDialog* m_pPrevious;
};

// A note spelled from the clef in force, its staff position and its
// accidental: "C4", "F#4", "Bb3", "En4".
std::string Spell(int clef, const NoteRecord& note)
{
    // Diatonic steps from C0 of each clef's bottom line: E4 and G2.
    const int bottom = clef == 2 ? 2 * 7 + 4 : 4 * 7 + 2;
    const int step = bottom + (note.m_bPosition - 128);
    std::string name(1, "CDEFGAB"[step % 7]);
    switch (note.m_bAccidental & 0xF8) {
    case 0x80:
        name += "#";
        break;
    case 0x20:
        name += "b";
        break;
    case 0x08:
        name += "n";
        break;
    default:
        break;
    }
    return name + std::to_string(step / 7);
}

class MidiToNotationTest : public ::testing::Test
{
protected:
    MidiToNotationTest() : m_savedVoices(GetMaxVoices()) { EXPECT_TRUE(m_doc.CreateScore()); }
    ~MidiToNotationTest() override { SetMaxVoices(m_savedVoices); }

    int Convert(const std::string& file)
    {
        EXPECT_TRUE(m_midi.OpenMidiFile(Fixture(file), false)) << file;
        return MidiToNotation(m_doc.GetHeader(), m_doc.GetScore(), m_midi, m_empty);
    }

    CScore& Score() { return *m_doc.GetScore(); }

    // The stave's records in order, one word each: clefs "C1", barlines
    // "|", keys "K+2", time signatures "4/4", rests "r4", notes spelled.
    std::string Stave(int page, int system, int stave)
    {
        CScore& score = Score();
        std::string text;
        if (score.SelectPage(0, page) == 0 || score.SelectSystem(0, system) == 0 ||
            score.SelectStave(0, stave) == 0)
            return "(none)";
        ScoreContext* context = score.GetContext();
        int clef = 1;
        auto add = [&](const std::string& word) { text += (text.empty() ? "" : " ") + word; };
        for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
             object = NextObject(context, 0)) {
            switch (GetObjectType(object)) {
            case OT_CLEF:
                clef = ClefView(object).m_bClef & 0x7F;
                add("C" + std::to_string(clef));
                break;
            case OT_BARL:
                add("|");
                break;
            case OT_KYSG: {
                const KeySignatureRecord& key = KeySignatureView(object);
                add(std::string("K") + (key.m_bKind == 16 ? "+" : "-") +
                    std::to_string(key.m_bCount));
                break;
            }
            case OT_TMSG:
                add(std::to_string(TimeSignatureView(object).m_bNumerator) + "/" +
                    std::to_string(TimeSignatureView(object).m_bDenominator));
                break;
            case OT_STEM:
                if (StemNoteCount(StemView(object)) == 0)
                    add("r" + std::to_string(StemView(object).m_bValue & 0x7F));
                break;
            case OT_NOTE:
                add(Spell(clef, NoteView(object)));
                break;
            default:
                break;
            }
        }
        return text;
    }

    int Staves()
    {
        Score().SelectPage(0, 0);
        Score().SelectSystem(0, 0);
        return Score().GetStaveCount(0);
    }

    CEMFDoc m_doc;
    CMidDoc m_midi;
    ScriptedMidiToVovDialog m_dialog;
    ScriptedMessageBox m_box;
    bool m_empty = false;
    int m_savedVoices;
};

TEST_F(MidiToNotationTest, CMajorScaleIsWrittenNoteForNote)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_EQ(Convert("test-c-major-scale.mid"), 1);
    EXPECT_FALSE(m_empty);
    EXPECT_EQ(Staves(), 1);
    EXPECT_EQ(Stave(0, 0, 0), "| C1 4/4 C4 D4 E4 F4 | G4 A4 B4 C5 |");
    EXPECT_EQ(Score().GetContext()->m_nTempo, 120);
}

TEST_F(MidiToNotationTest, NothingButDrumsOrNoNotesIsNothingToConvert)
{
    for (const char* file : {"test-all-gm-percussion.mid", "test-empty.mid"}) {
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        CMidDoc midi;
        ASSERT_TRUE(midi.OpenMidiFile(Fixture(file), false)) << file;
        bool empty = false;
        EXPECT_EQ(MidiToNotation(doc.GetHeader(), doc.GetScore(), midi, empty), 0) << file;
        EXPECT_TRUE(empty) << file;
    }
    EXPECT_EQ(m_dialog.shown, 0);
}

TEST_F(MidiToNotationTest, CancelledOptionsBuildNothing)
{
    EXPECT_EQ(Convert("test-c-major-scale.mid"), 0);
    EXPECT_EQ(m_dialog.shown, 1);
    EXPECT_EQ(Score().GetScorePartCount(), 0);
}

TEST_F(MidiToNotationTest, ChordsOfThreeChannelsByChannelGetAStaffEach)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults(true)};
    ASSERT_EQ(Convert("test-multichannel-chords-0.mid"), 1);
    ASSERT_EQ(Staves(), 3);
    const std::string first = Stave(0, 0, 0);
    EXPECT_EQ(first.find("C4"), first.find(' ', first.find("4/4")) + 1) << first;
    EXPECT_NE(Stave(0, 0, 1).find("E4"), std::string::npos) << Stave(0, 0, 1);
    EXPECT_NE(Stave(0, 0, 2).find("G4"), std::string::npos) << Stave(0, 0, 2);
}

TEST_F(MidiToNotationTest, ATwoTrackFileKeepsTheFirstTracksNotes)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_EQ(Convert("test-2-tracks-type-1.mid"), 1);
    ASSERT_EQ(Staves(), 2);
    EXPECT_NE(Stave(0, 0, 0).find("D4"), std::string::npos) << Stave(0, 0, 0);
    EXPECT_NE(Stave(0, 0, 1).find("C#4"), std::string::npos) << Stave(0, 0, 1);
}

TEST_F(MidiToNotationTest, SingleVoiceOnSeveralChannelsAsksForTheOptionsAgain)
{
    MidiToVovOptions single = ScriptedMidiToVovDialog::Defaults();
    single.maxVoicesIndex = 0;
    m_dialog.answers = {single, ScriptedMidiToVovDialog::Defaults()};
    ASSERT_EQ(Convert("test-multichannel-chords-0.mid"), 1);
    EXPECT_EQ(m_dialog.shown, 2);
    ASSERT_EQ(m_box.Calls().size(), 1u);
    EXPECT_EQ(m_box.Calls()[0].textId, 49605);
    EXPECT_EQ(Staves(), 1);
    EXPECT_NE(Stave(0, 0, 0).find("G4 E4 C4"), std::string::npos) << Stave(0, 0, 0);
}

// Files that try the conversion: each ends in a score or a message, never
// in a fault (the suite runs under AddressSanitizer).
TEST_F(MidiToNotationTest, HostileSongsEndInAScoreOrAMessage)
{
    struct Case {
        const char* kind;
        int result;
        bool empty;
        // The message the user saw, 0 for none.
        int message;
    };
    // The 64-page question is answered Cancel.
    const Case cases[] = {
        {"no-notes", 0, true, 0}, {"long-note", 0, false, 49604}, {"crowd", 1, false, 0},
        {"tempo-0", 1, false, 0}, {"overlap", 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = ::testing::TempDir() + "hostile-" + c.kind + ".mid";
        ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(ORVANTA_NOTATION_TESTS) +
                               "/hostile_midi.py " + path + " " + c.kind)
                                  .c_str()),
                  0);
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        CMidDoc midi;
        ASSERT_TRUE(midi.OpenMidiFile(path, false));
        ScriptedMidiToVovDialog dialog;
        dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
        ScriptedMessageBox box;
        box.Script(platform::MsgAnswer::Cancel);
        bool empty = false;
        EXPECT_EQ(MidiToNotation(doc.GetHeader(), doc.GetScore(), midi, empty), c.result);
        EXPECT_EQ(empty, c.empty);
        EXPECT_EQ(box.Calls().empty() ? 0 : box.Calls()[0].textId, c.message);
        EXPECT_FALSE(midi.IsModified());
        if (c.result == 1) {
            doc.GetScore()->SelectPage(0, 0);
            EXPECT_GT(doc.GetScore()->GetSystemCount(0), 0);
        }
    }
}

TEST_F(MidiToNotationTest, TempoZeroReadsAsOneHundredTwenty)
{
    const std::string path = ::testing::TempDir() + "tempo-zero.mid";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(ORVANTA_NOTATION_TESTS) +
                           "/hostile_midi.py " + path + " tempo-0")
                              .c_str()),
              0);
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_TRUE(m_midi.OpenMidiFile(path, false));
    ASSERT_EQ(MidiToNotation(m_doc.GetHeader(), m_doc.GetScore(), m_midi, m_empty), 1);
    EXPECT_EQ(Score().GetContext()->m_nTempo, 120);
    EXPECT_EQ(Stave(0, 0, 0), "| C1 4/4 C4 D4 E4 F4 |");
}

// Which notes of which channels reach which staff; the drums' channel 10
// is left out wherever it is, and a staff left without notes reads treble.
TEST_F(MidiToNotationTest, ChannelsMakeTheirStaves)
{
    struct Case {
        const char* name;
        const char* song;
        bool byChannel;
        std::vector<std::string> staves;
    };
    const Case cases[] = {
        {"one track by channel", "single 96 1,2,10", true, {"C2 C4", "C1 C#4"}},
        {"one track whole", "single 96 1,2,10", false, {"C2 C4 C#4"}},
        {"drums alone on a track", "channels 96 1 10", false, {"C2 C4", "C1"}},
        {"drums beside notes", "channels 96 1,10 2", false, {"C2 C4", "C2 C4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "channels.mid";
        ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(ORVANTA_NOTATION_TESTS) +
                               "/make_midi.py mido " + path + " " + c.song)
                                  .c_str()),
                  0);
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        CMidDoc midi;
        ASSERT_TRUE(midi.OpenMidiFile(path, false));
        ScriptedMidiToVovDialog dialog;
        dialog.answers = {ScriptedMidiToVovDialog::Defaults(c.byChannel)};
        bool empty = false;
        ASSERT_EQ(MidiToNotation(doc.GetHeader(), doc.GetScore(), midi, empty), 1);
        CScore& score = *doc.GetScore();
        score.SelectPage(0, 0);
        score.SelectSystem(0, 0);
        ASSERT_EQ(score.GetStaveCount(0), static_cast<int>(c.staves.size()));
        for (std::size_t k = 0; k < c.staves.size(); ++k) {
            // The clef and the notes of the staff.
            std::string words;
            std::uint8_t clef = 0;
            score.SelectStave(0, static_cast<int>(k));
            ScoreContext* context = score.GetContext();
            for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
                 object = NextObject(context, 0)) {
                if (GetObjectType(object) == OT_CLEF)
                    clef = ClefView(object).m_bClef & 0x7F;
                if (GetObjectType(object) == OT_NOTE)
                    words += " " + Spell(clef, NoteView(object));
            }
            EXPECT_EQ("C" + std::to_string(clef) + words, c.staves[k]) << "staff " << k;
        }
    }
}

TEST(ConvertedKeyAt, KeysBeyondSevenAccidentalsReadAsTheNearest)
{
    CMidDoc midi;
    ASSERT_TRUE(midi.OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    CMidiTrack& track = *midi.GetSequence().GetTrackByNumber(0);
    MidiToVovContext ctx;
    StartMidiToVov(ctx, midi);
    for (const auto& [key, read] : {std::pair{9, 7}, std::pair{-12, -7}, std::pair{-3, -3}}) {
        track.InsertKeySig(midi, key, 0, 0);
        EXPECT_EQ(ConvertedKeyAt(ctx, &track, 0), read) << key;
    }
}

// The keys stage 1 reads once answer at every tick as the track does: before
// the first key, each change, two keys at one tick (the last in the track's
// order holds), a key meta of the wrong length (no key until the next), a
// negative tick.
TEST(TrackKeys, EveryTickReadsAsTheTrackReadsIt)
{
    CMidDoc midi;
    ASSERT_TRUE(midi.OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    CMidiTrack& track = *midi.GetSequence().GetTrackByNumber(0);
    struct Meta {
        std::int32_t tick;
        std::vector<std::uint8_t> bytes;
    };
    const Meta metas[] = {
        {480, {2, 0}}, {960, {0xFD, 1}}, {960, {0x05, 0}}, {1440, {3}}, {1920, {0xF9, 0}},
    };
    for (const Meta& meta : metas) {
        CMetaEvent event(kMetaKeySignature, static_cast<std::uint32_t>(meta.bytes.size()), meta.bytes.data());
        event.SetTimeOffset(meta.tick);
        ASSERT_NE(event.InsertInTrack(midi, track, true, false, 0, 0, false, false), 0);
    }
    const CTrackKeys keys(track);
    for (std::int32_t tick = -10; tick <= 2400; ++tick) {
        int key = 0;
        int minor = 0;
        track.GetKeySigAt(midi, key, minor, tick);
        ASSERT_EQ(keys.KeyAt(tick), key) << "tick " << tick;
    }
    EXPECT_EQ(keys.KeyAt(1500), 0) << "a key meta of one byte";
}

// A song whose tempo goes from 120 to 150 a quarter into its second 4/4
// measure (480 ticks a quarter), written by mido.
std::string TempoChangeSong()
{
    const std::string path = ::testing::TempDir() + "tempo-marks.mid";
    EXPECT_EQ(
        std::system(("/usr/bin/python3 -c \"import mido; m = mido.MidiFile(ticks_per_beat=480); "
                     "t = mido.MidiTrack(); "
                     "t.append(mido.MetaMessage('set_tempo', tempo=500000, time=0)); "
                     "t.append(mido.MetaMessage('set_tempo', tempo=400000, time=2400)); "
                     "t.append(mido.Message('note_on', note=60, velocity=80, time=0)); "
                     "t.append(mido.Message('note_off', note=60, velocity=0, time=480)); "
                     "m.tracks.append(t); m.save('" +
                     path + "')\"")
                        .c_str()),
        0);
    return path;
}

// The tempo changes of the first track as tempo-controller points: their
// measure (1-based) and their offset into it in 384ths of a whole note.
TEST(ReadTempoMarks, PointsAtTheirMeasureAndOffset)
{
    CMidDoc midi;
    ASSERT_TRUE(midi.OpenMidiFile(TempoChangeSong(), false));
    const std::vector<TempoMarkPoint> points = ReadTempoMarks(midi);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].measure, 1);
    EXPECT_EQ(points[0].offset, 0);
    EXPECT_EQ(points[0].microsPerQuarter, 500000u);
    // Tick 2400 is a quarter into the second 4/4 measure (1,920 ticks).
    EXPECT_EQ(points[1].measure, 2);
    EXPECT_EQ(points[1].offset, 96);
    EXPECT_EQ(points[1].microsPerQuarter, 400000u);
}

// The converted score keeps the song's tempo changes as points of its tempo
// controller, in beats per minute, stored in the score's controller block:
// the controllers bound to the score again read them back from there.
TEST_F(MidiToNotationTest, TempoChangesAreStoredAsTempoPoints)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_TRUE(m_midi.OpenMidiFile(TempoChangeSong(), false));
    ASSERT_EQ(MidiToNotation(m_doc.GetHeader(), m_doc.GetScore(), m_midi, m_empty), 1);
    auto* controllers = dynamic_cast<CScoreTempoControllers*>(Score().GetControllers());
    ASSERT_NE(controllers, nullptr);
    controllers->AttachDocument(Score(), false);
    const std::vector<ControllerPoint>& points = controllers->TempoBuffer().Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].nMeasure, 1);
    EXPECT_EQ(points[0].dX, 0u);
    EXPECT_EQ(points[0].nValue, 120);
    EXPECT_EQ(points[1].nMeasure, 2);
    EXPECT_EQ(points[1].dX, 96u);
    EXPECT_EQ(points[1].nValue, 150);
    EXPECT_EQ(Score().GetContext()->m_nTempo, 120);
}

// Two tracks, the first playing program 40 on channel 1, the second
// program 73 on channel 2, written by mido.
std::string TwoInstrumentSong()
{
    const std::string path = ::testing::TempDir() + "two-instruments.mid";
    EXPECT_EQ(
        std::system(("/usr/bin/python3 -c \"import mido; m = mido.MidiFile(ticks_per_beat=96); "
                     "m.tracks.append(mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=500000)])); "
                     "[m.tracks.append(mido.MidiTrack([mido.Message('program_change', channel=c, "
                     "program=p), mido.Message('note_on', channel=c, note=60 + c, velocity=80), "
                     "mido.Message('note_off', channel=c, note=60 + c, velocity=0, time=96)])) "
                     "for c, p in ((0, 40), (1, 73))]; m.save('" +
                     path + "')\"")
                        .c_str()),
        0);
    return path;
}

// Every staff's part takes its track's instrument at the start and the MIDI
// document's settings of the track's output pair; the score has the
// instrument templates a new score starts with.
TEST_F(MidiToNotationTest, PartsTakeTheirTracksInstrumentsAndChannelSettings)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_TRUE(m_midi.OpenMidiFile(TwoInstrumentSong(), false));
    const std::uint16_t second = m_midi.GetSequence().GetTrackByNumber(2)->GetChannelMapEntry(1);
    CMidiChannelSettings& settings = m_midi.ChannelSettings(second);
    settings.bVolume = 90;
    settings.bPan = 40;
    settings.chTranspose = 3;
    settings.bFlags |= CMidiChannelSettings::kMuted;
    ASSERT_EQ(MidiToNotation(m_doc.GetHeader(), m_doc.GetScore(), m_midi, m_empty), 1);
    ASSERT_EQ(Staves(), 2);
    ScoreContext* context = Score().GetContext();
    EXPECT_GT(GetTemplateCount(*Score().GetInstrumentTemplates()), 0);
    const ScorePart& part = *GetScoreCursor(context, 0)->m_pScorePart;
    struct Expected {
        int program;
        int channel;
        int volume;
        int pan;
        int transposition;
        int muted;
    };
    const Expected expected[] = {{40, 0, 100, 0, 0, 0}, {73, 1, 90, -24, 3, 1}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const char* name = nullptr;
        GetPartNames(context, 0, k, &name, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name),
                  m_midi.GetSequence().GetTrackByNumber(k + 1)->GetProgramName(
                      m_midi, expected[k].channel, expected[k].program));
        for (int v = 0; v < 4; ++v) {
            const VoiceMidi& voice = part.m_aMidi[k][v];
            EXPECT_EQ(voice.m_bProgram, expected[k].program) << "voice " << v;
            EXPECT_EQ(voice.m_bChannel, expected[k].channel) << "voice " << v;
            EXPECT_NE(voice.m_bInUse, 0) << "voice " << v;
            EXPECT_EQ(voice.m_bVolume, expected[k].volume) << "voice " << v;
            EXPECT_EQ(voice.m_nPan, expected[k].pan) << "voice " << v;
            EXPECT_EQ(voice.m_nTransposition, expected[k].transposition) << "voice " << v;
            EXPECT_EQ(voice.m_bMuted != 0, expected[k].muted != 0) << "voice " << v;
        }
    }
}

// While the staves are written the score part carries the conversion's
// marks (0x04, and 0x40: no signature alignment until the run aligns every
// system at its end); after the run neither is left.
TEST_F(MidiToNotationTest, TheScorePartIsMarkedOnlyWhileTheSongIsWritten)
{
    // Reads the score part's option byte whenever a stage's text shows.
    class StageWatch : public platform::IProgressWindow
    {
    public:
        explicit StageWatch(CScore& score) : m_Score(score) {}
        void Open(bool) override {}
        void Close() override {}
        void ShowMessage(const std::string& text) override
        {
            const ScoreCursor* cursor = GetScoreCursor(m_Score.GetContext(), 0);
            if (text.find("Stage") != std::string::npos && cursor != nullptr &&
                cursor->m_pScorePart != nullptr)
                flags.push_back(cursor->m_pScorePart->m_bFlags);
        }
        void ShowBar(int, int, int) override {}
        void Pump() override {}
        std::vector<int> flags;

    private:
        CScore& m_Score;
    };
    StageWatch watch(Score());
    platform::IProgressWindow* previous = platform::SetProgressWindow(&watch);
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    const int made = Convert("test-c-major-scale.mid");
    platform::SetProgressWindow(previous);
    ASSERT_EQ(made, 1);
    ASSERT_FALSE(watch.flags.empty());
    for (int flags : watch.flags)
        EXPECT_EQ(flags & 0x44, 0x44);
    Score().SelectPage(0, 0);
    EXPECT_EQ(GetScoreCursor(Score().GetContext(), 0)->m_pScorePart->m_bFlags & 0x44, 0);
}

// The lyric of every chord of a staff of the first system, in order, each
// verse "[text]style"; a chord without one gives nothing.
std::vector<std::string> ChordLyrics(CScore& score, int stave = 0)
{
    std::vector<std::string> lyrics;
    if (score.SelectPage(0, 0) == 0 || score.SelectSystem(0, 0) == 0 ||
        score.SelectStave(0, stave) == 0)
        return lyrics;
    ScoreContext* context = score.GetContext();
    std::vector<int> chords;
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextObject(context, 0))
        if (GetObjectType(object) == OT_VRTE)
            chords.push_back(GetObjectOffset(context, 0));
    for (int offset : chords) {
        const char* lyric = CChordCursor(&score, 0, offset).GetLyric();
        if (lyric == nullptr || *lyric == '\0')
            continue;
        const CFormattedText text(lyric);
        std::string verses;
        for (int n = 0; n < text.CountLines(); ++n)
            verses += "[" + text.GetLine(n) + "]" + std::to_string(text.GetLineStyle(n));
        lyrics.push_back(verses);
    }
    return lyrics;
}

// A song written by mido with a lyric meta at every note (verses split at
// 0x19): each chord takes its note's syllables, the fourth verse first. The
// lyrics are laid out as the score lays out every edited row: the row's
// first chord is left-aligned (16 + hyphen 14) and the extender runs as
// empty lines of its kind.
TEST_F(MidiToNotationTest, LyricMetasBecomeTheChordsLyrics)
{
    const std::string path = ::testing::TempDir() + "lyrics.mid";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(ORVANTA_NOTATION_TESTS) +
                           "/make_midi.py mido " + path + " lyrics 96")
                              .c_str()),
              0);
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_TRUE(m_midi.OpenMidiFile(path, false));
    ASSERT_EQ(MidiToNotation(m_doc.GetHeader(), m_doc.GetScore(), m_midi, m_empty), 1);
    EXPECT_EQ(ChordLyrics(Score()),
              (std::vector<std::string>{"[Hel]30", "[lo]13", "[]15", "[]15",
                                        "[three]14[two]13[one]14"}));
}

// A karaoke file keeps its words in text events, not lyric metas: the
// score gets its notes and no lyrics.
TEST_F(MidiToNotationTest, KaraokeTextEventsAreNoLyrics)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_EQ(Convert("test-karaoke-kar.mid"), 1);
    ASSERT_EQ(Staves(), 2);
    EXPECT_EQ(Stave(0, 0, 1),
              "| C1 4/4 E4 D4 C4 D4 E4 E4 E4 | D4 D4 D4 E4 G4 G4 | E4 D4 C4 D4 E4 E4 E4 r6 E4 |");
    EXPECT_TRUE(ChordLyrics(Score(), 0).empty());
    EXPECT_TRUE(ChordLyrics(Score(), 1).empty());
}

// A format 2 file converts as the reader loads it: its two tracks, each a
// staff of its own (the first holds notes itself).
TEST_F(MidiToNotationTest, AFormatTwoFileConvertsAsItsTracksAreRead)
{
    m_dialog.answers = {ScriptedMidiToVovDialog::Defaults()};
    ASSERT_EQ(Convert("test-2-tracks-type-2.mid"), 1);
    ASSERT_EQ(m_midi.GetSequence().GetTrackCount(), 2);
    ASSERT_EQ(Staves(), 2);
    EXPECT_EQ(Stave(0, 0, 0), "| C1 4/4 r4 C4 D4 E4 | F4 G4 A4 B4 | C5 r3 |");
    EXPECT_EQ(Stave(0, 0, 1), "| C1 4/4 r4 C#4 D#4 F4 | F#4 G#4 A#4 C5 | C#5 r3 |");
}

// Three eighth triplets in a row, on the triplet grid with tuplets read,
// are written under one 3:2 bracket over their three chords.
TEST_F(MidiToNotationTest, EighthTripletsGetOneBracket)
{
    const std::string path = ::testing::TempDir() + "triplets.mid";
    ASSERT_EQ(
        std::system(("/usr/bin/python3 -c \"import mido; m = mido.MidiFile(ticks_per_beat=96); "
                     "t = mido.MidiTrack(); "
                     "[t.extend([mido.Message('note_on', note=k, velocity=80, time=0), "
                     "mido.Message('note_off', note=k, velocity=0, time=d)]) "
                     "for k, d in ((60, 32), (62, 32), (64, 32), (65, 96), (67, 192))]; "
                     "m.tracks.append(t); m.save('" +
                     path + "')\"")
                        .c_str()),
        0);
    MidiToVovOptions triplets = ScriptedMidiToVovDialog::Defaults();
    // "1/8 Triplet".
    triplets.onsetIndex = 5;
    triplets.durationIndex = 5;
    triplets.tuplets = 1;
    m_dialog.answers = {triplets};
    ASSERT_TRUE(m_midi.OpenMidiFile(path, false));
    ASSERT_EQ(MidiToNotation(m_doc.GetHeader(), m_doc.GetScore(), m_midi, m_empty), 1);
    EXPECT_EQ(Stave(0, 0, 0), "| C1 4/4 C4 D4 E4 F4 G4 |");
    std::vector<std::pair<int, int>> ratios;
    int members = 0;
    ScoreContext* context = Score().GetContext();
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextObject(context, 0)) {
        if (GetObjectType(object) == OT_TUPL) {
            ratios.emplace_back(TupletView(object).m_abRatio[0], TupletView(object).m_abRatio[1]);
            members = TupletView(object).m_bMembers;
        }
    }
    EXPECT_EQ(ratios, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(members, 3);
}

TEST(PlaceChordRests, RestsMoveClearOfTheVoicesNotes)
{
    const int step = 8;
    const int staff = 64;
    // A rest before a stem with notes goes above it, two steps clear and
    // half a staff high.
    std::vector<ChordStemBox> above = {{{10, 0, 30, 40}, false}, {{10, 20, 30, 90}, true}};
    PlaceChordRests(above, 4, step, staff);
    EXPECT_EQ(above[0].box.bottom, 20 - 2 * step);
    EXPECT_EQ(above[0].box.top, 20 - 2 * step - staff / 2);
    EXPECT_EQ(above[1].box.top, 20);
    // A rest after the last stem with notes goes below the one before it,
    // and no higher than the notes' common bottom.
    std::vector<ChordStemBox> below = {
        {{0, 10, 10, 50}, true}, {{0, 30, 10, 70}, true}, {{0, 0, 10, 20}, false}};
    PlaceChordRests(below, 4, step, staff);
    EXPECT_EQ(below[2].box.top, 70 + 2 * step);
    EXPECT_EQ(below[2].box.bottom, 70 + 2 * step + staff / 2);
    // Only the first stems up to the maximum number of voices count.
    std::vector<ChordStemBox> beyond = {{{0, 10, 10, 50}, true}, {{0, 0, 10, 20}, false}};
    PlaceChordRests(beyond, 1, step, staff);
    EXPECT_EQ(beyond[1].box.top, 0);
}

} // namespace
