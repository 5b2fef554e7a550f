// The options loop of a conversion over songs that mido writes: what the
// song offers, the answer copied into the context, and the dialog shown
// again when planning asks for other options.

#include "midi/notation/conversion_options.h"
#include "midi/notation/converted_staves.h"
#include "midi/notation/layout_planning.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "notation_fixture.h"
#include "support/scripted_message_box.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>

namespace
{

// Answers the dialog from a script: each answer changes the defaults the
// real dialog starts with, or cancels (no value). Keeps what it was shown.
class ScriptedMidiToVovDialog : public IMidiToVovDialog
{
public:
    using Answer = std::optional<std::function<void(MidiToVovOptions&)>>;

    void Script(Answer answer) { m_answers.push_back(std::move(answer)); }
    bool DoModal(MidiToVovOptions& options) override
    {
        // Recorded before the answer is looked at, so a cancelled showing counts too, and the copy
        // holds what was offered, not what was chosen.
        shown.push_back(options);
        // An exhausted script cancels as well, which keeps a loop that asks once too often from
        // running on. A scripted cancel returns before pop_front and so stays at the front of the
        // queue.
        if (m_answers.empty() || !m_answers.front())
            return false;
        // The real dialog's start-up: its defaults, but for the presets.
        MidiToVovOptions choice = options;
        choice.onsetIndex = kGridDefaultIndex;
        choice.durationIndex = kGridDefaultIndex;
        // A negative index means that no preset was given. The index is zero-based, so a current
        // maximum of 3 voices becomes 2; a preset from an earlier showing is kept.
        if (options.maxVoicesIndex < 0)
            choice.maxVoicesIndex = GetMaxVoices() - 1;
        choice.endMode = 0;
        choice.lengthMode = 2;
        choice.byChannel = options.singleTrack ? 1 : 0;
        // A negative preset turns into 0, the automatic density. A proposal such as 4 and 7 passes
        // through unchanged, so an answer that touches neither field accepts it.
        choice.measuresPerSystemIndex = std::max(0, options.measuresPerSystemIndex);
        choice.systemsPerPageIndex = std::max(0, options.systemsPerPageIndex);
        (*m_answers.front())(choice);
        m_answers.pop_front();
        // Written back only on acceptance: after a cancel the caller's options are as they were.
        options = choice;
        return true;
    }

    std::vector<MidiToVovOptions> shown;

private:
    std::deque<Answer> m_answers;
};

} // namespace

class ConversionOptionsTest : public NotationTest
{
protected:
    // Must return void, as ASSERT_TRUE leaves a failing function with a plain return.
    void Song(const std::string& kind, const std::string& args)
    {
        const std::string path =
            ::testing::TempDir() + "options-" + std::to_string(++m_files) + ".mid";
        ASSERT_TRUE(RunTool(Python() + " " + NotationScript("make_midi.py") + " mido " + path +
                            " " + kind + " 96 " + args));
        LoadSong(path);
    }

    ScriptedMidiToVovDialog dialog;

private:
    int m_files = 0;
};

TEST_F(ConversionOptionsTest, SystemsPerPageShareTheStaves)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* tracks;
        bool byChannel;
        bool notation;
        int limit;
    };
    // The first two rows use the same song and differ only in the split: whole, it gets the
    // single-track limit; split, channels 1, 2 and 3 remain without the drums and the limit is 10.
    // The two rows without notation channels get kSystemsPerPageShare itself.
    const Case cases[] = {
        {"one track, not split", "single", "1,2,3,10", false, true, kSingleTrackSystemsPerPage},
        {"one track split by channel, drums left out", "single", "1,2,3,10", true, true, 10},
        {"one track of drums split by channel", "single", "10", true, false, kSystemsPerPageShare},
        {"tracks of drums alone share no systems", "channels", "1,2 10 3 -", false, true, 10},
        {"every later track drums alone", "channels", "10 10", false, false, kSystemsPerPageShare},
        {"two tracks", "channels", "1 2", false, true, 16},
    };
    for (const Case& c : cases) {
        Song(c.kind, c.tracks);
        m_ctx.byChannel = c.byChannel ? 1 : 0;
        EXPECT_EQ(SystemsPerPageLimit(m_ctx, m_doc), c.limit) << c.name;
        EXPECT_EQ(HasNotationChannels(m_doc), c.notation) << c.name;
    }
}

TEST_F(ConversionOptionsTest, TheAnswerGoesIntoTheContext)
{
    Song("bars", "8 2");
    // The two grids differ from each other, as do the two densities, so a swapped pair would show
    // in the checks.
    dialog.Script([](MidiToVovOptions& o) {
        o.onsetIndex = 5;    // 1/8 Triplet
        o.durationIndex = 3; // 1/4
        o.tuplets = 1;
        o.endMode = 1;
        o.lengthMode = 1;
        o.maxVoicesIndex = 0;
        o.smoothVoices = 0;
        o.divideByBeats = 0;
        o.measuresPerSystemIndex = 2;
        o.systemsPerPageIndex = 3;
    });
    ASSERT_TRUE(AskMidiToVovOptions(m_ctx, m_doc, dialog));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_FALSE(dialog.shown[0].singleTrack);
    EXPECT_EQ(dialog.shown[0].systemsPerPageLimit, 16);
    EXPECT_EQ(dialog.shown[0].smoothVoices, 1);
    EXPECT_EQ(dialog.shown[0].divideByBeats, 1);
    // Index 5 stands for 24 steps to a whole note of 384 ticks, which makes 16 ticks a step;
    // duration index 3 stands for 4 steps of 96 ticks.
    EXPECT_EQ(m_ctx.onsetDivisor, 24);
    EXPECT_EQ(m_ctx.onsetGrid, 384 / 24);
    EXPECT_EQ(m_ctx.durationGrid, 384 / 4);
    EXPECT_EQ(m_ctx.tuplets, 1);
    EXPECT_EQ(m_ctx.durationMode, kDurationRounded);
    EXPECT_EQ(m_ctx.lengthMode, kLengthLengthen);
    // The voice index is zero-based: 0 allows one voice, which also turns singleVoice on. The
    // limit itself is read through GetMaxVoices, not from the context.
    EXPECT_EQ(GetMaxVoices(), 1);
    EXPECT_EQ(m_ctx.singleVoice, 1);
    EXPECT_EQ(m_ctx.smoothVoices, 0);
    EXPECT_EQ(m_ctx.divideByBeats, 0);
    EXPECT_EQ(m_ctx.measuresPerSystem, 2);
    EXPECT_EQ(m_ctx.systemsPerPage, 3);
    EXPECT_EQ(m_ctx.staffCount, 2);
}

TEST_F(ConversionOptionsTest, CancelEndsTheLoop)
{
    Song("bars", "4 1");
    dialog.Script(std::nullopt);
    EXPECT_FALSE(AskMidiToVovOptions(m_ctx, m_doc, dialog));
    EXPECT_EQ(dialog.shown.size(), 1u);
}

TEST_F(ConversionOptionsTest, TooManyPagesAsksAgainFromAnUnplannedStaff)
{
    // 130 measures, one a system, two systems a page: 65 pages, and planning
    // has grown the staff to 72 units by then.
    Song("bars", "130 1");
    const auto tooDense = [](MidiToVovOptions& o) {
        o.measuresPerSystemIndex = 1;
        o.systemsPerPageIndex = 2;
        o.smoothVoices = 0;
        o.maxVoicesIndex = 2;
    };
    // Systems per page chosen: the staff keeps the height planning starts from.
    const auto chosenSystems = [](MidiToVovOptions& o) {
        o.measuresPerSystemIndex = 6;
        o.systemsPerPageIndex = 1;
    };
    ScriptedMessageBox box;
    box.Script(platform::MsgAnswer::Ok);
    dialog.Script(tooDense);
    dialog.Script(chosenSystems);
    ASSERT_TRUE(AskMidiToVovOptions(m_ctx, m_doc, dialog));
    // Only the first answer raises the question. OK leads back to the dialog, and the second
    // answer is planned without another.
    ASSERT_EQ(box.Calls().size(), 1u);
    ASSERT_EQ(dialog.shown.size(), 2u);
    // The second showing keeps the voicing just chosen, and proposes the
    // density that fits: 3 measures a page at least.
    EXPECT_EQ(dialog.shown[1].smoothVoices, 0);
    EXPECT_EQ(dialog.shown[1].maxVoicesIndex, 2);
    EXPECT_EQ(dialog.shown[1].measuresPerSystemIndex, 1);
    // 130 measures at 3 a page take 44 pages, whereas 2 a page need 65. One measure a system stays
    // as chosen, so the systems rise from 2 to 3.
    EXPECT_EQ(dialog.shown[1].systemsPerPageIndex, 3);
    // The second answer leaves the voices alone, so the 3 come from the first one by way of the
    // preset index 2.
    EXPECT_EQ(GetMaxVoices(), 3);
    // A second planning that went on from the staff of the first would start at 72 instead of 64.
    EXPECT_EQ(m_ctx.staffHeight, 64);
    EXPECT_EQ(m_ctx.stepHeight, 8);
    EXPECT_EQ(m_ctx.measuresPerSystem, 6);
    // 130 measures at 6 a system fill 22 systems, the last with 4 measures, and one system a page
    // makes 22 pages.
    EXPECT_EQ(m_ctx.pageCount, 22);

    // Cancel at the question ends the run.
    Song("bars", "130 1");
    ScriptedMessageBox cancel;
    cancel.Script(platform::MsgAnswer::Cancel);
    dialog.Script(tooDense);
    EXPECT_FALSE(AskMidiToVovOptions(m_ctx, m_doc, dialog));
}

// A long four-staff song that abc2midi wrote (1,760 measures): the automatic
// density takes more than 64 pages. The question says so and proposes a
// density that fits; OK shows the options with it, and taking them goes on.
// Cancel at the question ends the conversion with nothing kept, not even
// the voices chosen for it.
TEST_F(ConversionOptionsTest, ALongSongIsOfferedTheDensityThatFits)
{
    constexpr int kMeasures = 1760;
    const std::string path = ::testing::TempDir() + "long-four-staves";
    {
        // The enclosing block closes the stream, and so flushes the file, before abc2midi reads
        // it.
        std::ofstream abc(path + ".abc");
        abc << "X:1\nT:long\nM:4/4\nL:1/4\nQ:1/4=120\n";
        const char* const voices[] = {"c d e f", "E F G A", "C, D, E, F,", "C,, G,, C,, G,,"};
        for (int v = 1; v <= 4; ++v)
            abc << "V:" << v << (v > 2 ? " clef=bass" : "") << "\n";
        abc << "K:C\n";
        for (int v = 1; v <= 4; ++v) {
            abc << "V:" << v << "\n";
            for (int m = 0; m < kMeasures; ++m)
                abc << voices[v - 1] << (m % 8 == 7 ? " |\n" : " | ");
        }
    }
    ASSERT_TRUE(RunTool("abc2midi " + path + ".abc -o " + path + ".mid > /dev/null 2>&1"));
    LoadSong(path + ".mid");
    ASSERT_EQ(ConvertedStaves(m_doc, false).size(), 4u);
    // Starting from 2 makes the answer of 3 voices visible, both when it is kept and when a cancel
    // must leave no trace of it.
    SetMaxVoices(2);
    const auto threeVoices = [](MidiToVovOptions& o) { o.maxVoicesIndex = 2; };
    {
        ScriptedMessageBox box;
        box.Script(platform::MsgAnswer::Ok);
        dialog.Script(threeVoices);
        // The empty answer takes the proposed density as it stands.
        dialog.Script([](MidiToVovOptions&) {});
        ASSERT_TRUE(AskMidiToVovOptions(m_ctx, m_doc, dialog));
        // The automatic density holds 4 x 5 = 20 measures a page, and 1760 / 20 = 88. At 4
        // measures a system, 6 systems would still need 74 pages; 7 systems hold 28 measures and
        // need 63, so 7 is the smallest count that fits.
        ASSERT_EQ(box.Calls().size(), 1u);
        // Automatic: 4 measures a system, 5 systems a page.
        EXPECT_EQ(box.Calls()[0].detail,
                  "The song's 1760 measures take 88 pages\n(measures per system: 4, systems per "
                  "page: 5).\nWith measures per system 4 and systems per page 7\nthey take 63 "
                  "pages: OK shows the options with these,\nCancel ends the conversion.");
        ASSERT_EQ(dialog.shown.size(), 2u);
        EXPECT_EQ(dialog.shown[0].measuresPerSystemIndex, 0) << "Auto at first";
        EXPECT_EQ(dialog.shown[1].measuresPerSystemIndex, 4);
        EXPECT_EQ(dialog.shown[1].systemsPerPageIndex, 7);
        EXPECT_EQ(m_ctx.pageCount, 63);
        EXPECT_EQ(GetMaxVoices(), 3);
    }
    // The accepted run left 3 voices and two recorded showings; both are reset so that the checks
    // after the cancel measure this run alone.
    SetMaxVoices(2);
    dialog.shown.clear();
    LoadSong(path + ".mid");
    ScriptedMessageBox cancel;
    cancel.Script(platform::MsgAnswer::Cancel);
    dialog.Script(threeVoices);
    EXPECT_FALSE(AskMidiToVovOptions(m_ctx, m_doc, dialog));
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(GetMaxVoices(), 2) << "a cancelled conversion keeps no choice";
}

TEST_F(ConversionOptionsTest, StavesOfTracksAndChannelsWithoutDrums)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* tracks;
        bool byChannel;
        std::vector<ConvertedStaff> staves;
    };
    const std::uint32_t rest = kAllButDrums;
    // Split staves carry a zero-based channel number, so channels 1 and 2 read 0 and 1, and
    // channel 10 gets no staff. Unsplit staves carry the kAllButDrums filter whether or not the
    // track has drums, and a track that plays only drums still keeps its staff.
    const Case cases[] = {
        {"one track split: channels 1 and 2", "single", "1,2,10", true, {{0, 0}, {0, 1}}},
        {"one track: every channel but the drums", "single", "1,2,10", false, {{0, rest}}},
        {"one track without drums", "single", "1,2", false, {{0, rest}}},
        {"a staff per track after the tempo track",
         "channels",
         "1,2 10 3,10",
         false,
         {{1, rest}, {2, rest}, {3, rest}}},
    };
    for (const Case& c : cases) {
        Song(c.kind, c.tracks);
        const std::vector<ConvertedStaff> staves = ConvertedStaves(m_doc, c.byChannel);
        ASSERT_EQ(staves.size(), c.staves.size()) << c.name;
        for (std::size_t i = 0; i < staves.size(); ++i) {
            EXPECT_EQ(staves[i].track, c.staves[i].track) << c.name << ", staff " << i;
            EXPECT_EQ(staves[i].channelFilter, c.staves[i].channelFilter)
                << c.name << ", staff " << i;
        }
    }
}

// Counterpart of the tempo-track case above: here track 0 has notes itself, so the staves start at
// track 0.
TEST_F(ConversionOptionsTest, FirstTrackWithNotesGetsAStaff)
{
    // Two tracks of eight notes each, the first one's on channel 1.
    LoadSong(std::string(ORVANTA_FIXTURES_DIR) + "/midi/test-2-tracks-type-1.mid");
    const std::vector<ConvertedStaff> staves = ConvertedStaves(m_doc, false);
    ASSERT_EQ(staves.size(), 2u);
    EXPECT_EQ(staves[0].track, 0);
    EXPECT_EQ(staves[1].track, 1);
    EXPECT_EQ(SystemsPerPageLimit(m_ctx, m_doc), 16);
    // 0 leaves both densities automatic. Planning is called directly here, without the options
    // loop, and must go on at once.
    m_ctx.measuresPerSystem = 0;
    m_ctx.systemsPerPage = 0;
    ASSERT_EQ(PlanMidiLayout(m_ctx, m_doc), kLayoutGoOn);
    EXPECT_EQ(m_ctx.staffCount, 2);
}

TEST_F(ConversionOptionsTest, ReadingLeavesOnlyTheDrumsOut)
{
    // One track: a quarter on channel 1, 10 and 2 in turn (keys 60, 61, 62).
    Song("single", "1,10,2");
    CMidiTrack* track = m_doc.GetSequence().GetTrackByNumber(0);
    ASSERT_NE(track, nullptr);
    struct Case {
        std::uint32_t filter;
        std::vector<std::string> notes;
    };
    // A filter is either one of the named sets or a zero-based channel number, so 1 picks channel
    // 2 and its key 62. Notes read key:start-end in ticks, 96 to a quarter. Leaving out the drums
    // leaves a gap from 96 to 192 rather than moving key 62 forward.
    for (const Case& c : {Case{kAllButDrums, {"60:0-96", "62:192-288"}},
                          Case{kAllChannels, {"60:0-96", "61:96-192", "62:192-288"}},
                          Case{1, {"62:192-288"}}, Case{kDrumChannel, {"61:96-192"}}}) {
        CVoiceStream raw;
        ReadTrackNotes(m_ctx, *track, c.filter, raw);
        EXPECT_EQ(Notes(raw), c.notes) << c.filter;
    }
}
