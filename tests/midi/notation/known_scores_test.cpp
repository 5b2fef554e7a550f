// Small known scores (known_scores.py) that LilyPond and abc2midi turn into
// MIDI files: the voice streams prepared from each file are compared with
// the score, note by note and rest by rest. Each case prints the share of
// items right and fails below its floor; a floor is raised whenever the
// conversion gets better, never lowered.

#include "midi/notation/measure_preparation.h"
#include "midi/sequence/midi_sequence.h"
#include "notation_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <sstream>

namespace
{

// One note or rest: staff, voice, measure, onset (whole notes, n/d
// reduced), key (-1 rest), value code, dots, triplet, tie.
using Item = std::tuple<int, int, int, int, int, int, int, int, int, int>;

struct KnownCase {
    std::string name;
    std::string tool;
    std::string path;
    std::string grid;
    int staves = 0;
};

struct KnownScores {
    std::vector<KnownCase> cases;
    std::map<std::string, std::vector<Item>> truth;
    std::string dir;
};

Item MakeItem(int staff, int voice, int measure, long long num, long long den, int key, int value,
              int dots, int triplet, int tie)
{
    const long long g = std::gcd(num, den);
    return {
        staff, voice,   measure, static_cast<int>(num / g), static_cast<int>(den / g), key, value,
        dots,  triplet, tie};
}

const KnownScores& Scores()
{
    static const KnownScores scores = [] {
        KnownScores s;
        s.dir = ::testing::TempDir() + "known-scores";
        std::string output;
        RunTool("mkdir -p " + s.dir);
        EXPECT_TRUE(
            RunTool(Python() + " " + NotationScript("known_scores.py") + " " + s.dir, &output));
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind;
            fields >> kind;
            if (kind == "case") {
                KnownCase c;
                fields >> c.name >> c.tool >> c.path >> c.grid >> c.staves;
                s.cases.push_back(c);
            } else if (kind == "note") {
                std::string name;
                int staff, voice, measure, key, value, dots, triplet, tie;
                long long num, den;
                char slash;
                fields >> name >> staff >> voice >> measure >> num >> slash >> den >> key >>
                    value >> dots >> triplet >> tie;
                s.truth[name].push_back(
                    MakeItem(staff, voice, measure, num, den, key, value, dots, triplet, tie));
            }
        }
        return s;
    }();
    return scores;
}

// The floor of each case (per cent of items right) from its measurements.
// One voice per staff on the grid, with no note held over a beat from off
// the beat, must be converted whole.
const std::map<std::string, int> kFloors = {
    {"melody_c_rests-ly", 100},
    {"melody_c_rests-abc", 100},
    {"g_major_two_staves_tie-ly", 100},
    {"g_major_two_staves_tie-abc", 100},
    {"f_major_six_eight_dotted-ly", 100},
    {"f_major_six_eight_dotted-abc", 100},
    {"two_voices_one_staff-ly", 100},
    {"eighth_triplets-ly", 100},
    {"eighth_triplets-abc", 100},
    {"e_flat_sixteenths_two_four-ly", 100},
    {"e_flat_sixteenths_two_four-abc", 100},
    {"chords-ly", 100},
    {"chords-abc", 100},
    // Neither tool writes the pickup as a short measure: the song's bars
    // fall a beat off the score's.
    {"pickup_completed_by_last_measure-ly", 16},
    {"pickup_completed_by_last_measure-abc", 16},
    {"key_and_time_change-ly", 100},
    // abc2midi writes the later time signatures into the note track; the
    // song's measures come from the first track's, so 2/4 is not seen.
    {"key_and_time_change-abc", 70},
};

} // namespace

class KnownScoreTest : public NotationTest
{
protected:
    // The items of every staff's voices after preparation.
    std::vector<Item> Convert(const KnownCase& c)
    {
        LoadSong(c.path);
        if (c.grid == "1/8T") {
            SetConversionGrids(m_ctx, 24, 24);
            m_ctx.tuplets = 1;
        }
        std::vector<Item> items;
        for (int staff = 1; staff <= c.staves; ++staff) {
            CMidiTrack* track = m_doc.GetSequence().GetTrackByNumber(staff);
            if (track == nullptr)
                break;
            VoiceStreams voices;
            int count = 0;
            if (!PrepareTrackStreams(*track, kAllChannels, voices, count))
                continue;
            PrepareMeasures(voices, count);
            for (int v = 0; v < count; ++v) {
                int headDots = 0;
                for (CConvItem* item = voices[static_cast<std::size_t>(v)].Head(); item != nullptr;
                     item = item->next) {
                    if (item->IsBar())
                        continue;
                    // A chord member shows its head's dots.
                    if (item->valueCode > 0)
                        headDots = item->dots;
                    const int start = SongMeasureStart(m_ctx, item->measure);
                    items.push_back(MakeItem(
                        staff, v + 1, item->measure, item->GetStart() - start, m_ctx.wholeTicks,
                        item->IsNote() ? item->GetKey() : -1, std::abs(item->valueCode),
                        item->valueCode > 0 ? item->dots : headDots, item->triplet,
                        item->IsNote() && (item->tieFlags & kTieToNext) ? 1 : 0));
                }
            }
        }
        return items;
    }
};

TEST_F(KnownScoreTest, VoiceStreamsMatchTheScore)
{
    const KnownScores& scores = Scores();
    ASSERT_FALSE(scores.cases.empty());
    for (const KnownCase& c : scores.cases) {
        const std::string id = c.name + "-" + c.tool;
        std::vector<Item> expected = scores.truth.at(c.name);
        std::vector<Item> actual = Convert(c);
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        std::vector<Item> right;
        std::set_intersection(expected.begin(), expected.end(), actual.begin(), actual.end(),
                              std::back_inserter(right));
        const std::size_t total = std::max(expected.size(), actual.size());
        const int share = total == 0 ? 100 : static_cast<int>(100 * right.size() / total);
        std::printf("%-40s %3d %% (%zu of %zu right, %zu converted)\n", id.c_str(), share,
                    right.size(), expected.size(), actual.size());
        const auto floor = kFloors.find(id);
        ASSERT_NE(floor, kFloors.end()) << id << " has no floor";
        EXPECT_GE(share, floor->second) << id;
        if (share < floor->second) {
            std::vector<Item> missing;
            std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                                std::back_inserter(missing));
            for (const Item& item : missing)
                ADD_FAILURE() << id << " missing: staff " << std::get<0>(item) << " voice "
                              << std::get<1>(item) << " m" << std::get<2>(item) << " @"
                              << std::get<3>(item) << "/" << std::get<4>(item) << " key "
                              << std::get<5>(item) << " val " << std::get<6>(item) << "."
                              << std::get<7>(item) << " trip " << std::get<8>(item) << " tie "
                              << std::get<9>(item);
        }
    }
}
