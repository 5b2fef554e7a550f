// Small known scores (known_scores.py) that LilyPond and abc2midi turn into
// MIDI files: the voice streams prepared from each file are compared with
// the score, note by note and rest by rest. Each case prints the share of
// items right and fails below its floor; a floor is raised whenever the
// conversion gets better, never lowered.

#include "known_score_files.h"
#include "layout/symbol_placement.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/notation/measure_preparation.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/score/midi_to_notation.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "notation_fixture.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stave_block.h"
#include "vovdoc/commands/score_sources.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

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
    {"rest_leftovers-ly", 100},
    {"rest_leftovers-abc", 100},
    {"four_staves-ly", 100},
    {"four_staves-abc", 100},
    {"waltz_in_g-ly", 100},
    {"waltz_in_g-abc", 100},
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
// measure's accidentals), value, dots, tie and measure. Set from the
// measurements: the pickup and abc2midi's time change fall off the measures
// as in the streams.
const std::map<std::string, int> kScoreFloors = {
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
    {"pickup_completed_by_last_measure-ly", 33},
    {"pickup_completed_by_last_measure-abc", 33},
    {"key_and_time_change-ly", 100},
    {"key_and_time_change-abc", 80},
    {"accidentals_in_c-ly", 100},
    {"accidentals_in_c-abc", 100},
    {"rest_leftovers-ly", 100},
    {"rest_leftovers-abc", 100},
    {"four_staves-ly", 100},
    {"four_staves-abc", 100},
    {"waltz_in_g-ly", 100},
    {"waltz_in_g-abc", 100},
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

// The room part names take left of a converted score's systems, in page
// units.
constexpr int kPartNamesRoom = 260;

// A known case's song converted into a new score as View > Convert MIDI to
// VOV makes it: the conversion, then what the program does with a converted
// score (its MIDI image, the room of its part names), with the score bound
// to its MIDI document through the program's link.
class CConvertedCase
{
public:
    CConvertedCase() : m_pPrevious(SetMidiLink(&m_Link)) {}
    ~CConvertedCase()
    {
        // The score leaves its binding while the link is there.
        m_Doc.DeleteContents();
        SetMidiLink(m_pPrevious);
    }
    CConvertedCase(const CConvertedCase&) = delete;
    CConvertedCase& operator=(const CConvertedCase&) = delete;

    ::testing::AssertionResult Convert(const KnownCase& c)
    {
        if (!m_Song.OpenMidiFile(c.path, false))
            return ::testing::AssertionFailure() << "the song was not opened";
        const KnownCaseOptions options(c);
        MidiConversion conversion;
        conversion.m_fnConvert = [this](CEMFDoc& doc) {
            bool empty = false;
            return MidiToNotation(doc.GetHeader(), doc.GetScore(), m_Song, empty);
        };
        // The room the part names take left of every system: about what the
        // program's page drawing measures for these parts with a window's
        // fonts (which these tests do without).
        conversion.m_fnNameOverhang = [](CScore&, int) { return kPartNamesRoom; };
        if (CreateFromMidi(m_Doc, conversion) != 1)
            return ::testing::AssertionFailure() << "the conversion failed";
        return ::testing::AssertionSuccess();
    }
    // File > Open of a score file: read, bound and its MIDI image built.
    ::testing::AssertionResult Open(const std::string& path)
    {
        if (!m_Doc.OnOpenDocument(path))
            return ::testing::AssertionFailure() << "the score was not opened";
        if (m_Link.RebuildMidi(Score().GetContext(), 0, 0) != 1)
            return ::testing::AssertionFailure() << "no MIDI image";
        return ::testing::AssertionSuccess();
    }
    CScore& Score() { return *m_Doc.GetScore(); }
    // File > Save As in the MIDI format 1 file type.
    bool SaveMidi(const std::string& path)
    {
        constexpr int kFormatOne = 2;
        return m_Link.SaveMidiFile(m_Doc.GetHeader(), Score().GetContext(), path, kFormatOne) == 1;
    }

private:
    CScoreMidiLink m_Link;
    IMidiLink* m_pPrevious;
    CMidDoc m_Song;
    CEMFDoc m_Doc;
};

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
        CConvertedCase converted;
        ASSERT_TRUE(converted.Convert(c)) << id;
        std::vector<ScoreItem> actual;
        for (int staff = 1; staff <= c.staves; ++staff)
            ReadStaff(converted.Score(), staff, actual);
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
        CConvertedCase converted;
        ASSERT_TRUE(converted.Convert(c)) << id;
        CScore& score = converted.Score();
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

// Every measure of a converted score holds its music clear of the barline
// and the signs that open it (at least the room a note entered by hand
// keeps: a quarter of the staff's height), every system shows the key in
// force, and the score has no measure the song does not hold.
TEST(KnownScoreWritten, MeasuresStartClearOfTheirSignsAndSystemsShowTheirKey)
{
    const KnownScores& scores = KnownScoreFiles();
    ASSERT_FALSE(scores.cases.empty());
    const int savedVoices = GetMaxVoices();
    for (const KnownCase& c : scores.cases) {
        const std::string id = c.name + "-" + c.tool;
        const std::vector<KnownMeasure>& known = scores.measures.at(c.name);
        CConvertedCase converted;
        ASSERT_TRUE(converted.Convert(c)) << id;
        CScore& score = converted.Score();
        ScoreContext* context = score.GetContext();
        for (int staff = 0; staff < c.staves; ++staff) {
            int measure = 0;
            for (int page = 0; score.SelectPage(0, page) != 0; ++page) {
                for (int system = 0; score.SelectSystem(0, system) != 0; ++system) {
                    if (score.SelectStave(0, staff) == 0)
                        continue;
                    const std::string where = id + " page " + std::to_string(page) + " system " +
                                              std::to_string(system) + " stave " +
                                              std::to_string(staff);
                    const SRect& rect = GetStaveHeader(context, 0)->m_rcStaff;
                    const int room = (rect.bottom - rect.top) / 4;
                    const int firstMeasure = measure;
                    bool opening = true;
                    bool chordSeen = false;
                    bool key = false;
                    std::optional<int> signRight;
                    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
                         object = NextObject(context, 0)) {
                        const SRect& box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
                        switch (GetObjectType(object)) {
                        case OT_BARL:
                            if (!opening)
                                ++measure;
                            opening = false;
                            signRight = box.right;
                            break;
                        case OT_KYSG:
                            key = key || !chordSeen;
                            [[fallthrough]];
                        case OT_CLEF:
                        case OT_TMSG:
                            signRight = std::max(signRight.value_or(box.right), int{box.right});
                            break;
                        case OT_VRTE:
                            if (signRight) {
                                EXPECT_GE(box.left - *signRight, room)
                                    << where << ": the first chord of measure " << measure + 1
                                    << " is too close to the sign before it";
                            }
                            signRight.reset();
                            chordSeen = true;
                            break;
                        default:
                            break;
                        }
                    }
                    if (firstMeasure < static_cast<int>(known.size()) &&
                        known[static_cast<std::size_t>(firstMeasure)].fifths != 0) {
                        EXPECT_TRUE(key) << where << " starts without its key";
                    }
                }
            }
            // (A pickup written by either tool is a whole measure of the
            // song: the score may hold fewer measures than the page.)
            EXPECT_LE(measure, static_cast<int>(known.size()))
                << id << " stave " << staff << ": measures that the song does not hold";
        }
    }
    SetMaxVoices(savedVoices);
}

namespace
{

// The floors of the saved scores (per cent; compare_notation.py): notes and
// rests right in staff, measure, spelled pitch, value, dots and triplet;
// right in voice and tie too; measures whose key and time signatures are
// right. Set from the measurements: the pickup falls a beat off the
// measures and abc2midi's 2/4 is not seen.
struct SavedFloor {
    int right;
    int full;
    int signs;
};
const std::map<std::string, SavedFloor> kSavedFloors = {
    {"melody_c_rests-ly", {100, 100, 100}},
    {"melody_c_rests-abc", {100, 100, 100}},
    {"g_major_two_staves_tie-ly", {100, 100, 100}},
    {"g_major_two_staves_tie-abc", {100, 100, 100}},
    {"f_major_six_eight_dotted-ly", {100, 100, 100}},
    {"f_major_six_eight_dotted-abc", {100, 100, 100}},
    {"two_voices_one_staff-ly", {100, 100, 100}},
    {"eighth_triplets-ly", {100, 100, 100}},
    {"eighth_triplets-abc", {100, 100, 100}},
    {"e_flat_sixteenths_two_four-ly", {100, 100, 100}},
    {"e_flat_sixteenths_two_four-abc", {100, 100, 100}},
    {"chords-ly", {100, 100, 100}},
    {"chords-abc", {100, 100, 100}},
    {"pickup_completed_by_last_measure-ly", {33, 33, 33}},
    {"pickup_completed_by_last_measure-abc", {33, 33, 33}},
    {"key_and_time_change-ly", {100, 100, 100}},
    {"key_and_time_change-abc", {80, 80, 33}},
    // The flat against the key is spelled as a sharp (B-flat as A-sharp).
    {"accidentals_in_c-ly", {87, 87, 100}},
    {"accidentals_in_c-abc", {87, 87, 100}},
    {"rest_leftovers-ly", {100, 100, 100}},
    {"rest_leftovers-abc", {100, 100, 100}},
    {"four_staves-ly", {100, 100, 100}},
    {"four_staves-abc", {100, 100, 100}},
    {"waltz_in_g-ly", {100, 100, 100}},
    {"waltz_in_g-abc", {100, 100, 100}},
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
        CConvertedCase converted;
        ASSERT_TRUE(converted.Convert(c)) << ids.back();
        ASSERT_EQ(converted.Score().WriteVov(folder + "/" + ids.back() + ".vov"), 1) << ids.back();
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

namespace
{

// A note as mido reads it from a MIDI file: the track (numbered among the
// tracks with notes), key and onset (384 to a whole note).
using PlayedNote = std::tuple<int, int, int>;
constexpr int kWholeUnits = 384;

struct PlayedSong {
    std::vector<PlayedNote> notes;
    // The tick of every tempo change.
    std::vector<int> tempoTicks;
};

PlayedSong ReadPlayedSong(const std::string& path)
{
    PlayedSong song;
    std::string output;
    EXPECT_TRUE(
        RunTool(Python() + " " + NotationScript("played_notes.py") + " '" + path + "'", &output))
        << path;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        int track = 0, key = 0, onset = 0;
        words >> kind >> track >> key >> onset;
        if (!words)
            continue;
        if (kind == "note")
            song.notes.emplace_back(track, key, onset);
        else if (kind == "tempo")
            song.tempoTicks.push_back(key);
    }
    std::sort(song.notes.begin(), song.notes.end());
    return song;
}

// The floor of each case (per cent of the song's notes that the converted
// score, saved as a MIDI file, plays at their key and onset in the track of
// their own staff).
const std::map<std::string, int> kPlayedFloors = {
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
    {"pickup_completed_by_last_measure-ly", 100},
    {"pickup_completed_by_last_measure-abc", 100},
    {"key_and_time_change-ly", 100},
    {"key_and_time_change-abc", 100},
    {"accidentals_in_c-ly", 100},
    {"accidentals_in_c-abc", 100},
    {"rest_leftovers-ly", 100},
    {"rest_leftovers-abc", 100},
    {"four_staves-ly", 100},
    {"four_staves-abc", 100},
    {"waltz_in_g-ly", 100},
    {"waltz_in_g-abc", 100},
};

// How much of a case's song a score's saved MIDI file plays: the song's
// notes that the saved file plays at their key and onset in the track of
// their own staff, in per cent; the counts go to `right` and `total`.
int PlayedShare(const KnownCase& c, const std::string& savedPath, std::size_t& right,
                std::size_t& total)
{
    const std::string id = c.name + "-" + c.tool;
    // The song's onsets on the case's grid (of 384 to a whole note), as the
    // conversion takes them: abc2midi strikes a note a tick late and rolls a
    // chord's notes ten ticks apart.
    const int grid = c.grid == "1/8T" ? kWholeUnits / 12 : kWholeUnits / 16;
    PlayedSong song = ReadPlayedSong(c.path);
    for (PlayedNote& note : song.notes)
        std::get<2>(note) = (std::get<2>(note) + grid / 2) / grid * grid;
    std::sort(song.notes.begin(), song.notes.end());
    const PlayedSong saved = ReadPlayedSong(savedPath);
    std::vector<PlayedNote> both;
    std::set_intersection(song.notes.begin(), song.notes.end(), saved.notes.begin(),
                          saved.notes.end(), std::back_inserter(both));
    right = both.size();
    total = song.notes.size();
    const int share = total == 0 ? 100 : static_cast<int>(100 * right / total);
    std::printf("played %-40s %3d %% (%zu of %zu notes in their staff's track, %zu saved)\n",
                id.c_str(), share, right, total, saved.notes.size());
    EXPECT_EQ(std::count(saved.tempoTicks.begin(), saved.tempoTicks.end(), 0), 1)
        << id << ": tempo changes at the start";
    return share;
}

// A folder of its own for a test's files, removed with it.
class CTestFolder
{
public:
    explicit CTestFolder(const std::string& stem) : m_Path(stem + "-XXXXXX")
    {
        EXPECT_NE(mkdtemp(m_Path.data()), nullptr);
    }
    ~CTestFolder() { std::filesystem::remove_all(m_Path); }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;
    std::string PathOf(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Every staff table of the score with its stave slots at 0, as the
// conversion left them before staves were told apart by their parts.
void ClearStaveSlots(CScore& score)
{
    auto clear = [](SystemStaffTable* table) {
        for (int n = 0; table != nullptr && n < table->m_nCount && n < kMaxStaves; ++n)
            table->m_aEntries[n].m_bStaveSlot = 0;
    };
    score.SelectPage(0, 0);
    clear(score.GetMasterStaffTable(0));
    for (int page = 0; score.SelectPage(0, page) != 0; ++page)
        for (int system = 0; score.SelectSystem(0, system) != 0; ++system)
            clear(score.GetStaffTable(0));
}

} // namespace

// The known scores converted whole and saved with File > Save As as MIDI
// files, read back by mido: every staff plays its notes in a track of its
// own, at the song's keys and onsets, and the song's tempo is set once at
// its start.
TEST(KnownScoreMidi, SavedMidiPlaysEveryStaffInItsOwnTrack)
{
    const KnownScores& scores = KnownScoreFiles();
    ASSERT_FALSE(scores.cases.empty());
    const int savedVoices = GetMaxVoices();
    const CTestFolder folder(scores.dir + "-midi");
    std::size_t multiStaffRight = 0;
    std::size_t multiStaffNotes = 0;
    for (const KnownCase& c : scores.cases) {
        const std::string id = c.name + "-" + c.tool;
        SCOPED_TRACE(id);
        const std::string path = folder.PathOf(id + ".mid");
        {
            CConvertedCase converted;
            ASSERT_TRUE(converted.Convert(c));
            ASSERT_TRUE(converted.SaveMidi(path));
        }
        std::size_t right = 0;
        std::size_t total = 0;
        const int share = PlayedShare(c, path, right, total);
        if (c.staves > 1) {
            multiStaffRight += right;
            multiStaffNotes += total;
        }
        const auto floor = kPlayedFloors.find(id);
        ASSERT_NE(floor, kPlayedFloors.end()) << "no floor";
        EXPECT_GE(share, floor->second);
    }
    std::printf("played from multi-staff scores: %zu of %zu notes\n", multiStaffRight,
                multiStaffNotes);
    SetMaxVoices(savedVoices);
}

// A converted score saved before its staves were told apart (every stave
// slot 0), opened again: every staff still plays in its own track.
TEST(KnownScoreMidi, ScoresSavedWithEveryStaveSlotAtZeroPlayEveryStaff)
{
    const KnownScores& scores = KnownScoreFiles();
    ASSERT_FALSE(scores.cases.empty());
    const int savedVoices = GetMaxVoices();
    const CTestFolder folder(scores.dir + "-slots");
    int multiStaff = 0;
    for (const KnownCase& c : scores.cases) {
        if (c.staves < 2)
            continue;
        ++multiStaff;
        const std::string id = c.name + "-" + c.tool;
        SCOPED_TRACE(id);
        const std::string score = folder.PathOf(id + ".vov");
        const std::string path = folder.PathOf(id + ".mid");
        {
            CConvertedCase converted;
            ASSERT_TRUE(converted.Convert(c));
            ClearStaveSlots(converted.Score());
            ASSERT_EQ(converted.Score().WriteVov(score), 1);
        }
        {
            CConvertedCase opened;
            ASSERT_TRUE(opened.Open(score));
            ASSERT_TRUE(opened.SaveMidi(path));
        }
        std::size_t right = 0;
        std::size_t total = 0;
        EXPECT_GE(PlayedShare(c, path, right, total), kPlayedFloors.at(id));
    }
    EXPECT_GE(multiStaff, 6) << "two-, four-staff and waltz cases of both tools";
    SetMaxVoices(savedVoices);
}


