// Small known scores (known_scores.py) that LilyPond and abc2midi turn into
// MIDI files: the voice streams prepared from each file are compared with
// the score, note by note and rest by rest. Each case prints the share of
// items right and fails below its floor; a floor is raised whenever the
// conversion gets better, never lowered.

#include "known_score_files.h"
#include "layout/symbol_placement.h"
#include "midi/notation/measure_preparation.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/score/midi_to_notation.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "notation_fixture.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace
{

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
    {"accidentals_in_c-ly", 100},
    {"accidentals_in_c-abc", 100},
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
            if (!PrepareTrackStreams(m_ctx, *track, kAllChannels, voices, count))
                continue;
            PrepareMeasures(m_ctx, voices, count);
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
    const KnownScores& scores = KnownScoreFiles();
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

namespace
{

// One note or rest of a written score: staff, measure, key (-1 rest),
// value code, dots, tie.
using ScoreItem = std::tuple<int, int, int, int, int, int>;

// The floor of each case (per cent right) once converted into a score and
// read back: pitch (from clef, staff position, key signature and the
// measure's accidentals), value, dots, tie and measure. Set from the first
// measurement: abc2midi's songs end a measure later than the score, and
// the empty measure's whole rest counts as one item too many; the pickup
// and abc2midi's time change fall off the measures as in the streams.
const std::map<std::string, int> kScoreFloors = {
    {"melody_c_rests-ly", 100},
    {"melody_c_rests-abc", 88},
    {"g_major_two_staves_tie-ly", 100},
    {"g_major_two_staves_tie-abc", 84},
    {"f_major_six_eight_dotted-ly", 100},
    {"f_major_six_eight_dotted-abc", 87},
    {"two_voices_one_staff-ly", 100},
    {"eighth_triplets-ly", 100},
    {"eighth_triplets-abc", 88},
    {"e_flat_sixteenths_two_four-ly", 100},
    {"e_flat_sixteenths_two_four-abc", 90},
    {"chords-ly", 100},
    {"chords-abc", 92},
    {"pickup_completed_by_last_measure-ly", 33},
    {"pickup_completed_by_last_measure-abc", 28},
    {"key_and_time_change-ly", 100},
    {"key_and_time_change-abc", 80},
    {"accidentals_in_c-ly", 100},
    {"accidentals_in_c-abc", 88},
};

// Answers the options dialog with its defaults and the case's grid.
class KnownCaseOptions : public IMidiToVovDialog
{
public:
    explicit KnownCaseOptions(const KnownCase& c)
        : m_Case(c), m_pPrevious(SetMidiToVovDialog(this))
    {
    }
    ~KnownCaseOptions() override { SetMidiToVovDialog(m_pPrevious); }
    KnownCaseOptions(const KnownCaseOptions&) = delete;
    KnownCaseOptions& operator=(const KnownCaseOptions&) = delete;

    bool DoModal(MidiToVovOptions& options) override
    {
        AnswerForKnownCase(m_Case, options);
        return true;
    }

private:
    const KnownCase& m_Case;
    IMidiToVovDialog* m_pPrevious;
};

// Converts the case's song into the new score of `doc` with the case's
// options, as View > Convert MIDI to VOV does.
::testing::AssertionResult ConvertKnownCase(const KnownCase& c, CEMFDoc& doc)
{
    CMidDoc song;
    if (!song.OpenMidiFile(c.path, false))
        return ::testing::AssertionFailure() << "the song was not opened";
    if (!doc.CreateScore())
        return ::testing::AssertionFailure() << "no score";
    const KnownCaseOptions options(c);
    bool empty = false;
    if (MidiToNotation(doc.GetHeader(), doc.GetScore(), song, empty) != 1)
        return ::testing::AssertionFailure() << "the conversion failed";
    return ::testing::AssertionSuccess();
}

// Reads the notes and rests of staff `staff` (1-based) through every system
// of the score, spelling each head from what a reader of the page sees.
void ReadStaff(CScore& score, int staff, std::vector<ScoreItem>& items)
{
    // Diatonic steps (7 an octave, octave = MIDI key / 12) of the bottom
    // line: E4 on a treble staff, G2 on a bass staff.
    constexpr int kTrebleBottom = 7 * 5 + 2;
    constexpr int kBassBottom = 7 * 3 + 4;
    constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
    constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
    ScoreContext* context = score.GetContext();
    int measure = 0;
    int clef = 1;
    std::map<int, int> signature; // letter -> alteration
    for (int page = 0; score.SelectPage(0, page) != 0; ++page) {
        for (int system = 0; score.SelectSystem(0, system) != 0; ++system) {
            if (score.SelectStave(0, staff - 1) == 0)
                continue;
            bool opening = true;
            std::map<int, int> written; // step -> alteration in the measure
            int value = 0, dots = 0;
            for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
                 object = NextObject(context, 0)) {
                switch (GetObjectType(object)) {
                case OT_CLEF:
                    clef = ClefView(object).m_bClef & 0x7F;
                    break;
                case OT_KYSG: {
                    const KeySignatureRecord& key = KeySignatureView(object);
                    signature.clear();
                    for (int i = 0; i < key.m_bCount && i < 7; ++i) {
                        if (key.m_bKind == 16)
                            signature[kSharpOrder[i]] = 1;
                        else
                            signature[kFlatOrder[i]] = -1;
                    }
                    break;
                }
                case OT_BARL:
                    if (!opening)
                        ++measure;
                    opening = false;
                    written.clear();
                    break;
                case OT_STEM: {
                    const StemRecord& stem = StemView(object);
                    value = stem.m_bValue & 0x7F;
                    dots = stem.m_bDots & 0x0F;
                    if (StemNoteCount(stem) == 0)
                        items.emplace_back(staff, measure, -1, value, dots, 0);
                    break;
                }
                case OT_NOTE: {
                    const NoteRecord& note = NoteView(object);
                    const int step =
                        (clef == 2 ? kBassBottom : kTrebleBottom) + note.m_bPosition - 128;
                    int alteration = 0;
                    switch (note.m_bAccidental & 0xF8) {
                    case 0x80:
                        alteration = written[step] = 1;
                        break;
                    case 0x20:
                        alteration = written[step] = -1;
                        break;
                    case 0x08:
                        alteration = written[step] = 0;
                        break;
                    default:
                        if (written.count(step) != 0)
                            alteration = written[step];
                        else if (signature.count(step % 7) != 0)
                            alteration = signature[step % 7];
                        break;
                    }
                    const int key = 12 * (step / 7) + kSemitones[step % 7] + alteration;
                    items.emplace_back(staff, measure, key, value, dots,
                                       (note.m_bTies & 0xF0) != 0 ? 1 : 0);
                    break;
                }
                default:
                    break;
                }
            }
            // The system's last barline closes its last measure.
        }
    }
}

} // namespace

// The known scores converted whole (MidiToNotation) and read back from the
// written score, note by note: what a person reading the converted page
// would play.
TEST(KnownScoreWritten, ConvertedScoresReadBackAsTheScore)
{
    const KnownScores& scores = KnownScoreFiles();
    ASSERT_FALSE(scores.cases.empty());
    const int savedVoices = GetMaxVoices();
    for (const KnownCase& c : scores.cases) {
        const std::string id = c.name + "-" + c.tool;
        CEMFDoc doc;
        ASSERT_TRUE(ConvertKnownCase(c, doc)) << id;
        std::vector<ScoreItem> actual;
        for (int staff = 1; staff <= c.staves; ++staff)
            ReadStaff(*doc.GetScore(), staff, actual);
        std::vector<ScoreItem> expected;
        for (const Item& item : scores.truth.at(c.name))
            expected.emplace_back(std::get<0>(item), std::get<2>(item), std::get<5>(item),
                                  std::get<6>(item), std::get<7>(item), std::get<9>(item));
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        std::vector<ScoreItem> right;
        std::set_intersection(expected.begin(), expected.end(), actual.begin(), actual.end(),
                              std::back_inserter(right));
        const std::size_t total = std::max(expected.size(), actual.size());
        const int share = total == 0 ? 100 : static_cast<int>(100 * right.size() / total);
        std::printf("written %-40s %3d %% (%zu of %zu right, %zu read)\n", id.c_str(), share,
                    right.size(), expected.size(), actual.size());
        const auto floor = kScoreFloors.find(id);
        ASSERT_NE(floor, kScoreFloors.end()) << id << " has no floor";
        EXPECT_GE(share, floor->second) << id;
        if (share < 100) {
            std::vector<ScoreItem> missing;
            std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                                std::back_inserter(missing));
            for (const ScoreItem& item : missing)
                std::printf("  missing staff %d m%d key %d val %d.%d tie %d\n", std::get<0>(item),
                            std::get<1>(item), std::get<2>(item), std::get<3>(item),
                            std::get<4>(item), std::get<5>(item));
        }
    }
    SetMaxVoices(savedVoices);
}

namespace
{

// The leading signs of the selected stave up to its first chord, in the
// order they stand in the stream, each with its box: "clef", "key",
// "time", "chord".
std::vector<std::pair<std::string, SRect>> StaveStart(CScore& score)
{
    std::vector<std::pair<std::string, SRect>> signs;
    ScoreContext* context = score.GetContext();
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextObject(context, 0)) {
        const int type = GetObjectType(object);
        const SRect box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
        const int offset = GetObjectOffset(context, 0);
        // Each sign is placed as its glyph is drawn: placed again where it
        // stands, its box stays as it is.
        SRect placed = box;
        if (type == OT_CLEF) {
            PlaceObjectGlyph(score, offset, box.left, 0);
            placed = reinterpret_cast<const VovObject*>(GetObjectStream(context, 0) + offset)->m_rcBox;
            signs.emplace_back("clef", box);
        } else if (type == OT_KYSG) {
            PlaceKeySignature(score, offset, box.left, 0);
            placed = reinterpret_cast<const VovObject*>(GetObjectStream(context, 0) + offset)->m_rcBox;
            signs.emplace_back("key", box);
        } else if (type == OT_TMSG) {
            PlaceTimeSignature(score, offset, box.left, 0);
            placed = reinterpret_cast<const VovObject*>(GetObjectStream(context, 0) + offset)->m_rcBox;
            signs.emplace_back("time", box);
        } else if (type == OT_VRTE) {
            signs.emplace_back("chord", box);
            break;
        }
        EXPECT_EQ(placed.left, box.left) << signs.back().first;
        EXPECT_EQ(placed.right, box.right) << signs.back().first << " is not as wide as its glyph";
        GoToObject(context, 0, offset);
    }
    return signs;
}

} // namespace

// Every system of a converted score starts as a hand-made one does: the
// clef, then the key signature, then the time signature, then the first
// chord, each clear of the one before and as wide as what is drawn.
TEST(KnownScoreWritten, SystemsStartWithClefKeyTimeAndNotesApart)
{
    const KnownScores& scores = KnownScoreFiles();
    ASSERT_FALSE(scores.cases.empty());
    const int savedVoices = GetMaxVoices();
    for (const KnownCase& c : scores.cases) {
        const std::string id = c.name + "-" + c.tool;
        CEMFDoc doc;
        ASSERT_TRUE(ConvertKnownCase(c, doc)) << id;
        CScore& score = *doc.GetScore();
        for (int page = 0; score.SelectPage(0, page) != 0; ++page) {
            for (int system = 0; score.SelectSystem(0, system) != 0; ++system) {
                for (int stave = 0; score.SelectStave(0, stave) != 0; ++stave) {
                    SCOPED_TRACE(id + " page " + std::to_string(page) + " system " +
                                 std::to_string(system) + " stave " + std::to_string(stave));
                    const auto signs = StaveStart(score);
                    std::string order;
                    for (const auto& sign : signs)
                        order += (order.empty() ? "" : " ") + sign.first;
                    ASSERT_FALSE(signs.empty());
                    EXPECT_EQ(signs.front().first, "clef") << order;
                    static const std::vector<std::string> kOrder = {"clef", "key", "time",
                                                                    "chord"};
                    for (std::size_t k = 1; k < signs.size(); ++k) {
                        const auto before = std::find(kOrder.begin(), kOrder.end(), signs[k - 1].first);
                        const auto after = std::find(kOrder.begin(), kOrder.end(), signs[k].first);
                        EXPECT_LT(before, after) << order;
                        EXPECT_LT(signs[k - 1].second.right, signs[k].second.left)
                            << signs[k - 1].first << " reaches " << signs[k].first << " in "
                            << order;
                    }
                }
            }
        }
    }
    SetMaxVoices(savedVoices);
}

namespace
{

// The floors of the saved scores (per cent; compare_notation.py): notes and
// rests right in staff, measure, spelled pitch, value, dots and triplet;
// right in voice and tie too; measures whose key and time signatures are
// right. Set from the first measurement: as read from the score in memory,
// abc2midi's songs end a measure later than the score (its whole rest one
// item and its signatures one measure too many), the pickup falls a beat off
// the measures and abc2midi's 2/4 is not seen.
struct SavedFloor {
    int right;
    int full;
    int signs;
};
const std::map<std::string, SavedFloor> kSavedFloors = {
    {"melody_c_rests-ly", {100, 100, 100}},
    {"melody_c_rests-abc", {88, 88, 75}},
    {"g_major_two_staves_tie-ly", {100, 100, 100}},
    {"g_major_two_staves_tie-abc", {84, 84, 75}},
    {"f_major_six_eight_dotted-ly", {100, 100, 100}},
    {"f_major_six_eight_dotted-abc", {87, 87, 75}},
    {"two_voices_one_staff-ly", {100, 100, 100}},
    {"eighth_triplets-ly", {100, 100, 100}},
    {"eighth_triplets-abc", {88, 88, 66}},
    {"e_flat_sixteenths_two_four-ly", {100, 100, 100}},
    {"e_flat_sixteenths_two_four-abc", {90, 90, 75}},
    {"chords-ly", {100, 100, 100}},
    {"chords-abc", {92, 92, 66}},
    {"pickup_completed_by_last_measure-ly", {33, 33, 33}},
    {"pickup_completed_by_last_measure-abc", {28, 28, 33}},
    {"key_and_time_change-ly", {100, 100, 100}},
    {"key_and_time_change-abc", {80, 80, 33}},
    // The flat against the key is spelled as a sharp (B-flat as A-sharp).
    {"accidentals_in_c-ly", {87, 87, 100}},
    {"accidentals_in_c-abc", {77, 77, 66}},
};

} // namespace

// The known scores converted whole, saved as score files and read back by
// an independent reader of the file format (compare_notation.py over
// make_vov_fixtures.py's parser), which spells each note as a reader of the
// page does: what was saved is what the song plays, written as the score is.
TEST(KnownScoreSaved, SavedScoresReadBackAsTheScore)
{
    const KnownScores& scores = KnownScoreFiles();
    ASSERT_FALSE(scores.cases.empty());
    const int savedVoices = GetMaxVoices();
    std::string folderName = scores.dir + "-saved-XXXXXX";
    ASSERT_NE(mkdtemp(folderName.data()), nullptr);
    const std::string folder = folderName;
    const auto removeFolder = std::unique_ptr<const std::string, void (*)(const std::string*)>(
        &folder, [](const std::string* path) { std::filesystem::remove_all(*path); });
    std::vector<std::string> ids;
    for (const KnownCase& c : scores.cases) {
        ids.push_back(c.name + "-" + c.tool);
        CEMFDoc doc;
        ASSERT_TRUE(ConvertKnownCase(c, doc)) << ids.back();
        ASSERT_EQ(doc.GetScore()->WriteVov(folder + "/" + ids.back() + ".vov"), 1) << ids.back();
    }
    SetMaxVoices(savedVoices);
    std::string output;
    ASSERT_TRUE(RunTool(Python() + " " + NotationScript("compare_notation.py") + " " + folder, &output));
    std::printf("%s", output.c_str());
    std::map<std::string, SavedFloor> measured;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        std::string id;
        SavedFloor share{};
        if (fields >> kind >> id >> share.right >> share.full >> share.signs && kind == "share")
            measured[id] = share;
    }
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const auto floor = kSavedFloors.find(id);
        ASSERT_NE(floor, kSavedFloors.end()) << "no floor";
        ASSERT_EQ(measured.count(id), 1U) << "not compared";
        EXPECT_GE(measured[id].right, floor->second.right);
        EXPECT_GE(measured[id].full, floor->second.full);
        EXPECT_GE(measured[id].signs, floor->second.signs);
    }
}
