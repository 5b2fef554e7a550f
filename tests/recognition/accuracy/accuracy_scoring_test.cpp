// The accuracy report's scoring on hand-made symbols: found symbols paired
// one to one with the truth's within each kind's tolerance, a missed and a
// false symbol counted, identities and owners respected, pitches and
// values judged; the golden notes read into places in the music and paired
// there; a recognised stave laid along a turned truth staff.

#include "recognition/accuracy/engraved_truth.h"
#include "recognition/accuracy/golden_notes.h"
#include "recognition/accuracy/recognised_score.h"
#include "recognition/accuracy/symbol_matching.h"

#include "editops/system_fixture.h"
#include "store/score_header.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr double kSpace = 20; // pixels a staff space

PlacedSymbol At(SymbolKind kind, double x, double y, int identity = kAnyIdentity)
{
    PlacedSymbol s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.space = kSpace;
    s.identity = identity;
    return s;
}

PlacedSymbol Head(double x, double y, int key, int log = 2, int dots = 0)
{
    PlacedSymbol s = At(SymbolKind::NoteHead, x, y);
    s.note = {key, log, dots};
    return s;
}

PlacedSymbol Owned(SymbolKind kind, int owner)
{
    PlacedSymbol s = At(kind, 0, 0);
    s.owner = owner;
    return s;
}

// The truth of a page of one five-line staff (top line at y 100, a space of
// kSpace), one system, and no barlines, clefs or signatures; its symbols are
// the test's own.
nlohmann::json oneStaffTruth()
{
    nlohmann::json line = {{"y", 100.0}, {"x1", 0.0}, {"x2", 1000.0}};
    nlohmann::json lines = nlohmann::json::array();
    for (int l = 0; l < 5; ++l) {
        line["y"] = 100.0 + kSpace * l;
        lines.push_back(line);
    }
    nlohmann::json truth = nlohmann::json::object();
    truth["staves"] = nlohmann::json::array({{{"lines", lines}}});
    truth["systems"] = nlohmann::json::array({nlohmann::json::array({0})});
    for (const char* none : {"barlines", "clefs", "key_signatures", "key_cancellations"})
        truth[none] = nlohmann::json::array();
    return truth;
}

} // namespace

// How far a found symbol may lie from the truth's: half a staff space for a
// note head, one for the long and wide kinds, in the spaces of the truth's
// staff; stems and the other kinds whose height the score lays out only
// along the staff, and within three spaces across it.
TEST(AccuracyScoring, TolerancesByKind)
{
    struct Row {
        SymbolKind kind;
        double dx; // spaces
        double dy;
        bool pairs;
    };
    const Row rows[] = {
        {SymbolKind::NoteHead, 0.3, 0.3, true},   {SymbolKind::NoteHead, 0.0, 0.49, true},
        {SymbolKind::NoteHead, 0.0, 0.51, false}, {SymbolKind::NoteHead, 0.4, 0.4, false},
        {SymbolKind::Stem, 0.9, 0.0, true},       {SymbolKind::Stem, 1.05, 0.0, false},
        {SymbolKind::Stem, 0.2, 2.5, true},       {SymbolKind::Stem, 0.2, 3.5, false},
        {SymbolKind::Clef, 0.7, 0.6, true},       {SymbolKind::Clef, 0.8, 0.7, false},
        {SymbolKind::Slur, 0.7, 0.7, true},       {SymbolKind::Rest, 0.6, 0.0, false},
        {SymbolKind::Barline, 0.9, 0.0, true},    {SymbolKind::Dynamic, 0.45, 0.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(KindName(row.kind)) + " " + std::to_string(row.dx) + "," +
                     std::to_string(row.dy));
        const std::vector<PlacedSymbol> truth = {At(row.kind, 500, 300)};
        const std::vector<PlacedSymbol> found = {
            At(row.kind, 500 + row.dx * kSpace, 300 + row.dy * kSpace)};
        EXPECT_EQ(MatchPlaced(truth, found, row.kind).size(), row.pairs ? 1U : 0U);
    }
}

// One to one: two found heads near one truth head give one pair, the
// closer; a found head between two truth heads pairs with the nearer only.
TEST(AccuracyScoring, PairsOneToOneClosestFirst)
{
    const std::vector<PlacedSymbol> one = {Head(100, 100, 60)};
    const std::vector<PlacedSymbol> two = {Head(104, 100, 60), Head(102, 100, 60)};
    const std::vector<SymbolPair> pairs = MatchPlaced(one, two, SymbolKind::NoteHead);
    ASSERT_EQ(pairs.size(), 1U);
    EXPECT_EQ(pairs[0].found, 1);

    // Nearer the second, but of the first one's pitch: a head of the same
    // pitch is taken first when both are within reach.
    const std::vector<PlacedSymbol> truth = {Head(100, 100, 60), Head(100, 108, 62)};
    const std::vector<PlacedSymbol> found = {Head(100, 105, 60)};
    const PageTally tally = TallyPlaced(truth, found);
    EXPECT_EQ(tally.Of(SymbolKind::NoteHead).matched, 1);
    EXPECT_EQ(tally.Of(SymbolKind::NoteHead).truth, 2);
    EXPECT_EQ(tally.Of(SymbolKind::NoteHead).found, 1);
    EXPECT_EQ(tally.pitchRight, 1);
}

// File > Recognize fills a measure it finds empty with a whole rest. In a
// measure the page prints with nothing in it that rest is the reading of
// the empty measure and is not counted; a whole rest where the truth's
// measure holds a head (a missed note) or any other value is counted
// false; a dot it owns goes with it and the owners after it still pair.
// A head belongs to the measure of the staff whose middle is nearest it
// (a second staff's barlines stand twelve spaces below).
TEST(AccuracyScoring, AWholeRestFillingAnEmptyMeasureIsNotFalse)
{
    constexpr double kMiddle = 140; // the staff's middle line
    struct Row {
        const char* name;
        int log;              // the found rest's value
        double x;             // the found rest's place
        double y;
        double headX;         // a truth head in the staff, 0 for none
        double headY;
        int restsFound;       // the rests counted found
        int wholeRestsFound;
    };
    const Row rows[] = {
        {"an empty measure", 0, 300, kMiddle - kSpace, 0, 0, 0, 0},
        {"the measure's note missed", 0, 300, kMiddle - kSpace, 320, kMiddle, 1, 1},
        {"its note on a third ledger line", 0, 300, kMiddle - kSpace, 320, kMiddle + 5 * kSpace, 1, 1},
        {"a head of the staff below", 0, 300, kMiddle - kSpace, 320, kMiddle + 9 * kSpace, 0, 0},
        {"the staff below's note missed", 0, 300, kMiddle + 11 * kSpace, 320, kMiddle + 9 * kSpace, 1, 1},
        {"the staff below's measure empty", 0, 300, kMiddle + 11 * kSpace, 0, 0, 0, 0},
        {"a half rest", 1, 300, kMiddle, 0, 0, 1, 0},
        {"past the last barline", 0, 500, kMiddle - kSpace, 0, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PlacedSymbol> truth = {At(SymbolKind::Barline, 200, kMiddle),
                                           At(SymbolKind::Barline, 400, kMiddle),
                                           At(SymbolKind::Rest, 100, kMiddle),
                                           At(SymbolKind::Barline, 200, kMiddle + 12 * kSpace),
                                           At(SymbolKind::Barline, 400, kMiddle + 12 * kSpace)};
        truth[2].note = {-1, 2, 1};
        if (row.headX > 0)
            truth.push_back(Head(row.headX, row.headY, 60, 0));
        PlacedSymbol rest = At(SymbolKind::Rest, row.x, row.y);
        rest.note = {-1, row.log, 0};
        PlacedSymbol quarter = At(SymbolKind::Rest, 101, kMiddle);
        quarter.note = {-1, 2, 1};
        const std::vector<PlacedSymbol> found = {rest, Owned(SymbolKind::Dot, 0), quarter,
                                                 Owned(SymbolKind::Dot, 2)};
        const PageTally tally = TallyPlaced(truth, found);
        EXPECT_EQ(tally.Of(SymbolKind::Rest).found, 1 + row.restsFound);
        EXPECT_EQ(tally.restValues[0].found, row.wholeRestsFound);
        EXPECT_EQ(tally.Of(SymbolKind::Rest).matched, 1) << "the quarter rest pairs";
        EXPECT_EQ(tally.Of(SymbolKind::Dot).found, 1 + row.restsFound);
    }
}

// A missed truth symbol lowers the recall, a false found one the precision;
// of the heads found, those with the truth's pitch and those with its value
// too are counted over the truth's heads.
TEST(AccuracyScoring, MissedAndFalseSymbolsAndPitches)
{
    const std::vector<PlacedSymbol> truth = {Head(100, 100, 60), Head(200, 100, 62, 3, 1),
                                             Head(300, 100, 64), Head(350, 100, 65),
                                             At(SymbolKind::Rest, 400, 100)};
    const std::vector<PlacedSymbol> found = {Head(101, 101, 60), Head(199, 100, 62, 3, 0),
                                             Head(900, 100, 64), At(SymbolKind::Rest, 402, 100)};
    const PageTally tally = TallyPlaced(truth, found);
    const KindTally& heads = tally.Of(SymbolKind::NoteHead);
    EXPECT_EQ(heads.truth, 4);
    EXPECT_EQ(heads.found, 3);
    EXPECT_EQ(heads.matched, 2);
    EXPECT_DOUBLE_EQ(heads.Recall(), 2.0 / 4);
    EXPECT_DOUBLE_EQ(heads.Precision(), 2.0 / 3);
    EXPECT_EQ(tally.pitchRight, 2);
    EXPECT_EQ(tally.pitchAndValueRight, 1) << "the second head lost its dot";
    EXPECT_DOUBLE_EQ(tally.PitchShare(), 2.0 / 4);
    EXPECT_EQ(tally.Of(SymbolKind::Rest).matched, 1);
    EXPECT_TRUE(tally.Measured(SymbolKind::Tie));
    EXPECT_EQ(tally.Of(SymbolKind::Tie).Recall(), 1.0) << "nothing to find is no miss";
}

// The rhythm figures: each truth head counted in every class it fits and
// found when paired; a rest counted by its written value, found only when
// the pair reads that value, and a found rest counted under its own.
TEST(AccuracyScoring, RhythmByHeadClassAndRestValue)
{
    const auto placed = [](PlacedSymbol s, bool chord, int onLine) {
        s.place = {chord, onLine};
        return s;
    };
    const auto rest = [](double x, int log) {
        PlacedSymbol s = At(SymbolKind::Rest, x, 100);
        s.note = {-1, log, 0};
        return s;
    };
    const std::vector<PlacedSymbol> truth = {
        placed(Head(100, 100, 60, 1), false, 0), // half note alone in a space: found
        placed(Head(200, 100, 62, 1), true, 1),  // half note in a chord on a line: missed
        placed(Head(200, 110, 64, 1), true, 0),  // ... and in a space: found
        placed(Head(300, 100, 65, 0), false, 1), // whole note on a line: missed
        placed(Head(400, 100, 67), true, 0),     // filled head in a chord: found
        rest(500, 2),                            // quarter rest read as an eighth
        rest(600, 5),                            // 32nd rest: found
    };
    const std::vector<PlacedSymbol> found = {Head(100, 100, 60, 1), Head(200, 110, 64, 1),
                                             Head(400, 100, 67),    rest(500, 3),
                                             rest(600, 5),          rest(700, 0)};
    const PageTally tally = TallyPlaced(truth, found);
    const auto share = [&](HeadClass c) {
        return std::make_pair(tally.Of(c).matched, tally.Of(c).truth);
    };
    EXPECT_EQ(share(HeadClass::Filled), std::make_pair(1, 1));
    EXPECT_EQ(share(HeadClass::HollowInSpace), std::make_pair(2, 2));
    EXPECT_EQ(share(HeadClass::HollowOnLine), std::make_pair(0, 2));
    EXPECT_EQ(share(HeadClass::HollowInChord), std::make_pair(1, 2));
    EXPECT_EQ(share(HeadClass::HalfAlone), std::make_pair(1, 1));
    EXPECT_EQ(share(HeadClass::Whole), std::make_pair(0, 1));
    EXPECT_EQ(share(HeadClass::InChord), std::make_pair(2, 3));
    // The missed heads are listed with their class.
    std::vector<std::string> missed;
    for (const Unpaired& u : tally.unpaired)
        if (u.kind == SymbolKind::NoteHead && u.missed)
            missed.push_back(u.where);
    EXPECT_EQ(missed, (std::vector<std::string>{"x 200 y 100, 1/2, on a line, in a chord",
                                                "x 300 y 100, 1/1, on a line"}));
    const auto& quarter = tally.restValues[2];
    EXPECT_EQ(quarter.truth, 1);
    EXPECT_EQ(quarter.matched, 0) << "read as an eighth";
    EXPECT_EQ(tally.restValues[3].found, 1);
    EXPECT_EQ(tally.restValues[5].matched, 1);
    EXPECT_EQ(tally.restValues[0].found, 1);
    EXPECT_EQ(tally.restValues[0].truth, 0);
}

// A clef at the right place that reads another clef is no pair; one whose
// reading is not known pairs by place.
TEST(AccuracyScoring, IdentitiesMustAgree)
{
    const std::vector<PlacedSymbol> truth = {At(SymbolKind::Clef, 100, 100, 1),
                                             At(SymbolKind::TimeSignature, 200, 100)};
    const std::vector<PlacedSymbol> found = {At(SymbolKind::Clef, 100, 100, 2),
                                             At(SymbolKind::TimeSignature, 200, 100, 304)};
    const PageTally tally = TallyPlaced(truth, found);
    EXPECT_EQ(tally.Of(SymbolKind::Clef).matched, 0);
    EXPECT_EQ(tally.Of(SymbolKind::TimeSignature).matched, 1);
}

// Accidentals and dots are found with the heads they belong to: on a head
// paired with the truth's, and only there.
TEST(AccuracyScoring, OwnedSymbolsGoWithTheirHeads)
{
    std::vector<PlacedSymbol> truth = {Head(100, 100, 61), Head(300, 100, 61)};
    truth.push_back(Owned(SymbolKind::Accidental, 0));
    truth.push_back(Owned(SymbolKind::Accidental, 1));
    std::vector<PlacedSymbol> found = {Head(100, 100, 61), Head(600, 100, 61)};
    found.push_back(Owned(SymbolKind::Accidental, 0));
    found.push_back(Owned(SymbolKind::Accidental, 1));
    found.push_back(Owned(SymbolKind::Dot, 0));
    const PageTally tally = TallyPlaced(truth, found);
    EXPECT_EQ(tally.Of(SymbolKind::Accidental).truth, 2);
    EXPECT_EQ(tally.Of(SymbolKind::Accidental).found, 2);
    EXPECT_EQ(tally.Of(SymbolKind::Accidental).matched, 1)
        << "the second accidental's head was not found there";
    EXPECT_EQ(tally.Of(SymbolKind::Dot).matched, 0);
    EXPECT_EQ(tally.Of(SymbolKind::Dot).found, 1);
}

// An accidental is found with its head whatever its kind, but --unpaired
// names the kinds: a sharp read as a natural is listed as such, and a
// missed flat says it is a flat, so that the misses can be counted by kind.
TEST(AccuracyScoring, AccidentalsAreNamedByKindWhereTheyGoWrong)
{
    constexpr int kSharp = 1;
    constexpr int kFlat = -1;
    constexpr int kNatural = 0;
    std::vector<PlacedSymbol> truth = {Head(100, 100, 61), Head(300, 100, 58)};
    truth.push_back(Owned(SymbolKind::Accidental, 0));
    truth.back().identity = kSharp;
    truth.push_back(Owned(SymbolKind::Accidental, 1));
    truth.back().identity = kFlat;
    std::vector<PlacedSymbol> found = {Head(100, 100, 60), Head(300, 100, 59)};
    found.push_back(Owned(SymbolKind::Accidental, 0));
    found.back().identity = kNatural;
    const PageTally tally = TallyPlaced(truth, found);
    EXPECT_EQ(tally.Of(SymbolKind::Accidental).matched, 1);
    ASSERT_EQ(tally.otherAccidental.size(), 1U);
    EXPECT_NE(tally.otherAccidental[0].find("(sharp) read as (natural)"), std::string::npos)
        << tally.otherAccidental[0];
    int missedFlats = 0;
    for (const Unpaired& u : tally.unpaired)
        if (u.kind == SymbolKind::Accidental && u.missed && u.where.find("(flat)") != std::string::npos)
            ++missedFlats;
    EXPECT_EQ(missedFlats, 1);
}

// The truth's alteration (LilyPond's, in whole tones) is the accidental's
// kind, a flat's bowl its mark: -1/2 a flat, 0 a natural, 1 a double sharp.
TEST(AccuracyScoring, TheTruthsAlterationIsTheAccidentalsKind)
{
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json heads = nlohmann::json::array();
    nlohmann::json accidentals = nlohmann::json::array();
    const std::pair<const char*, int> kinds[] = {{"-0.5", -1}, {"0.0", 0}, {"1", 2}};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const double x = 200 + 100.0 * static_cast<double>(i);
        heads.push_back({{"box", {x, 130, x + 20, 150}}, {"staff", 0}, {"midi", "60"}, {"log", "2"}});
        accidentals.push_back(
            {{"box", {x - 20, 110, x - 8, 152}}, {"staff", 0}, {"alteration", kinds[i].first}});
    }
    truth["symbols"] = {{"NoteHead", heads}, {"Accidental", accidentals}};
    const EngravedTruth read = ReadEngravedTruth(truth);
    std::vector<int> identities;
    for (const PlacedSymbol& s : read.symbols)
        if (s.kind == SymbolKind::Accidental)
            identities.push_back(s.identity);
    EXPECT_EQ(identities, (std::vector<int>{-1, 0, 2}));
}

// A head two stems share stands twice in the truth and twice as found, one
// of each value: each pairs with its own value, whichever comes first, on
// engraved pages (by place) and on real ones (by onset).
TEST(AccuracyScoring, AHeadTwoStemsShareKeepsEachValue)
{
    const std::vector<PlacedSymbol> placedTruth = {Head(100, 100, 52, 3), Head(100, 100, 52, 4)};
    const std::vector<PlacedSymbol> placedFound = {Head(101, 100, 52, 4), Head(101, 100, 52, 3)};
    EXPECT_EQ(TallyPlaced(placedTruth, placedFound).pitchAndValueRight, 2);

    const auto head = [](int log) {
        MusicalSymbol s;
        s.onset = 144;
        s.note = {52, log, 0};
        return s;
    };
    const PageTally tally = TallyMusical({head(3), head(4)}, {head(4), head(3)});
    EXPECT_EQ(tally.pitchRight, 2);
    EXPECT_EQ(tally.pitchAndValueRight, 2);
}

// On real pages a head of another pitch says why, where both notes say
// where their pitches come from: another clef in force, the head on
// another step, another key signature (no accidental on either), else an
// accidental. A head whose sources are not known says nothing more.
TEST(AccuracyScoring, AHeadOfAnotherPitchSaysWhy)
{
    struct Row {
        const char* cause;
        WrittenNote truth;
        WrittenNote found;
    };
    // F4 (step 31) under treble, in C major.
    const WrittenNote f4{65, 2, 0, 1, 0, 31, false};
    const Row rows[] = {
        {" (clef 1 read as 2)", f4, {45, 2, 0, 2, 0, 19, false}},
        {" (staff position)", f4, {67, 2, 0, 1, 0, 32, false}},
        {" (key 0 read as 1)", f4, {66, 2, 0, 1, 1, 31, false}},
        {" (accidental)", f4, {66, 2, 0, 1, 0, 31, true}},
        {" (accidental)", {66, 2, 0, 1, 1, 31, false}, {65, 2, 0, 1, 0, 31, true}},
        {"", {65, 2, 0}, {66, 2, 0}},
    };
    for (const Row& row : rows) {
        MusicalSymbol truth;
        truth.note = row.truth;
        MusicalSymbol found;
        found.note = row.found;
        const PageTally tally = TallyMusical({truth}, {found});
        ASSERT_EQ(tally.otherPitch.size(), 1U) << row.cause;
        const std::string& text = tally.otherPitch[0];
        const std::string keys =
            std::to_string(row.truth.key) + " read as " + std::to_string(row.found.key);
        EXPECT_EQ(text.substr(text.size() - keys.size() - std::string(row.cause).size()),
                  keys + row.cause);
    }
}

// A found head at an onset where the truth has another pitch, whose own
// pitch the truth has at another onset of that measure and staff, most
// likely stands at the wrong onset: the report says where the truth has
// it, before any cause of the pitch (the two heads' steps differ, but no
// staff position was misread).
TEST(AccuracyScoring, AHeadOfAnotherPitchSaysWhereTheTruthHasItsPitch)
{
    const WrittenNote f4{65, 4, 0, 1, 0, 31, false};
    const WrittenNote g4{67, 4, 0, 1, 0, 32, false};
    const auto head = [](int onset, int staff, const WrittenNote& note) {
        MusicalSymbol s;
        s.staff = staff;
        s.onset = onset;
        s.note = note;
        return s;
    };
    struct Row {
        std::vector<MusicalSymbol> truth;
        const char* cause;
    };
    const Row rows[] = {
        {{head(0, 0, f4), head(24, 0, g4), head(48, 0, g4)}, " (onset: the truth has key 67 at onset 24)"},
        {{head(0, 0, f4), head(24, 1, g4)}, " (staff position)"},
        {{head(0, 0, f4)}, " (staff position)"},
    };
    for (const Row& row : rows) {
        const PageTally tally = TallyMusical(row.truth, {head(0, 0, g4)});
        ASSERT_EQ(tally.otherPitch.size(), 1U) << row.cause;
        const std::string& text = tally.otherPitch[0];
        const std::string ending = std::string("65 read as 67") + row.cause;
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), ending.size())), ending);
    }
}

// A golden note says where its pitch comes from: the clef and key of its
// measure, its step, and whether it strays from the key (G major: F sharp
// does not, F natural does).
TEST(AccuracyScoring, AGoldenNoteSaysWhereItsPitchComesFrom)
{
    const auto note = [](const char* step, int alter, int octave) {
        return nlohmann::json{{"onset", "0/1"}, {"voice", 1}, {"kind", "note"}, {"value", 4},
                              {"dots", 0},      {"pitches", {{{"step", step}, {"alter", alter}, {"octave", octave}}}}};
    };
    nlohmann::json measure = {{"number", 1}, {"clef", "treble"}, {"key", 1}, {"time", "4/4"},
                              {"length", "1/1"}};
    measure["events"] = {note("F", 1, 5), note("F", 0, 5), note("C", 0, 4)};
    const nlohmann::json golden = {
        {"page", "p"}, {"systems", {{{"staves", {{{"measures", {measure}}}}}}}}};
    std::vector<WrittenNote> notes;
    for (const MusicalSymbol& s : ReadGoldenNotes(golden))
        if (s.kind == SymbolKind::NoteHead)
            notes.push_back(s.note);
    ASSERT_EQ(notes.size(), 3U);
    EXPECT_EQ(notes[0].step, 38); // F5: 5 octaves of 7 steps and 3
    EXPECT_FALSE(notes[0].altered);
    EXPECT_TRUE(notes[1].altered);
    EXPECT_EQ(notes[2].step, 28);
    for (const WrittenNote& n : notes) {
        EXPECT_EQ(n.clef, 1);
        EXPECT_EQ(n.keySignature, 1);
    }
}

// The golden notes become places in the music: the clef and key at each
// staff's start, the time printed there, a clef change at a
// measure's start and one inside a measure, every pitch of a chord, a rest;
// grace notes are left out.
TEST(AccuracyScoring, GoldenNotesAsPlacesInTheMusic)
{
    const nlohmann::json golden = nlohmann::json::parse(R"({
      "page": "test", "image": "test.png",
      "systems": [ { "staves": [ { "measures": [
        { "number": 1, "clef": "treble", "key": -1, "time": "3/4", "time_printed": true, "length": "3/4", "events": [
          { "onset": "0/1", "voice": 1, "kind": "note", "pitches": [ {"step": "C", "alter": 0, "octave": 4},
            {"step": "E", "alter": -1, "octave": 4} ], "value": 4, "dots": 1, "tuplet": "1/1", "grace": false, "tie": false },
          { "onset": "3/8", "voice": 1, "kind": "note", "pitches": [ {"step": "D", "alter": 0, "octave": 5} ],
            "value": 16, "dots": 0, "tuplet": "1/1", "grace": true, "tie": false },
          { "onset": "3/8", "voice": 1, "kind": "rest", "value": 8, "dots": 0, "tuplet": "1/1", "measure_rest": false },
          { "onset": "1/2", "voice": 1, "kind": "clef", "clef": "bass" } ] },
        { "number": 2, "clef": "alto", "key": -1, "time": "3/4", "length": "3/4", "events": [] } ] } ] } ] })");
    const std::vector<MusicalSymbol> symbols = ReadGoldenNotes(golden);
    std::vector<std::tuple<SymbolKind, int, int, int>> seen; // kind, measure, onset, identity
    for (const MusicalSymbol& s : symbols)
        seen.emplace_back(s.kind, s.measure, s.onset,
                          s.kind == SymbolKind::NoteHead ? s.note.key : s.identity);
    const std::vector<std::tuple<SymbolKind, int, int, int>> expected = {
        {SymbolKind::Clef, 0, -1, 1},
        {SymbolKind::KeySignature, 0, -1, -1},
        {SymbolKind::TimeSignature, 0, -1, 304},
        {SymbolKind::NoteHead, 0, 0, 60},
        {SymbolKind::NoteHead, 0, 0, 63},
        {SymbolKind::Rest, 0, 144, kAnyIdentity},
        {SymbolKind::ClefChange, 0, 192, 2},
        {SymbolKind::ClefChange, 1, 0, 4},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(symbols[3].note.log, 2);
    EXPECT_EQ(symbols[3].note.dots, 1);
}

// A time signature is printed where the golden notes say so and nowhere
// else: a page that goes on with a piece starts without one, and a change
// to another time is counted where it is marked printed.
TEST(AccuracyScoring, GoldenTimesOnlyWherePrinted)
{
    const nlohmann::json golden = nlohmann::json::parse(R"({
      "page": "test", "image": "test.pdf#2",
      "systems": [ { "staves": [ { "measures": [
        { "number": 1, "clef": "treble", "key": 3, "time": "2/4", "length": "1/2", "events": [] },
        { "number": 2, "clef": "treble", "key": 3, "time": "3/4", "time_printed": true, "length": "3/4",
          "events": [] } ] } ] } ] })");
    std::vector<std::tuple<SymbolKind, int, int>> times; // kind, measure, identity
    for (const MusicalSymbol& s : ReadGoldenNotes(golden))
        if (s.kind == SymbolKind::TimeSignature || s.kind == SymbolKind::TimeChange)
            times.emplace_back(s.kind, s.measure, s.identity);
    const std::vector<std::tuple<SymbolKind, int, int>> expected = {
        {SymbolKind::TimeChange, 1, TimeIdentityOf("3/4")}};
    EXPECT_EQ(times, expected);
}

// On a real page a found symbol pairs with the truth's at the same system,
// staff and measure and onset (within a tick); kinds the golden notes do
// not know are not measured.
TEST(AccuracyScoring, MusicalPairing)
{
    const auto at = [](SymbolKind kind, int measure, int onset, int key) {
        MusicalSymbol s;
        s.kind = kind;
        s.measure = measure;
        s.onset = onset;
        s.note = {key, 2, 0};
        return s;
    };
    std::vector<MusicalSymbol> truth = {at(SymbolKind::NoteHead, 0, 0, 60),
                                        at(SymbolKind::NoteHead, 0, 96, 62),
                                        at(SymbolKind::NoteHead, 1, 0, 64)};
    truth.back().place.chord = true;
    const std::vector<MusicalSymbol> found = {
        at(SymbolKind::NoteHead, 0, 1, 60), at(SymbolKind::NoteHead, 0, 98, 62),
        at(SymbolKind::NoteHead, 2, 0, 64), at(SymbolKind::Tie, 0, 0, -1)};
    const PageTally tally = TallyMusical(truth, found);
    EXPECT_EQ(tally.Of(SymbolKind::NoteHead).matched, 1);
    EXPECT_EQ(tally.pitchRight, 1);
    EXPECT_FALSE(tally.Measured(SymbolKind::Tie));
    EXPECT_EQ(tally.Of(SymbolKind::Tie).found, 0);
    EXPECT_TRUE(tally.Measured(SymbolKind::Clef));
    // The missed heads are listed with their keys, a chord's as in a chord.
    std::vector<std::string> missed;
    for (const Unpaired& u : tally.unpaired)
        if (u.kind == SymbolKind::NoteHead && u.missed)
            missed.push_back(u.where);
    EXPECT_EQ(missed, (std::vector<std::string>{"system 1 staff 1 measure 1 onset 96, 1/4, key 62",
                                                "system 1 staff 1 measure 2 onset 0, 1/4, key 64, in a chord"}));
}

// A recognised stave is laid along the truth staff nearest it: a head a
// space right of the stave's start and on its top line lands there on a
// truth staff turned by two degrees.
TEST(AccuracyScoring, StavesLaidAlongTurnedTruthStaves)
{
    const double turn = 2.0 * std::acos(-1.0) / 180;
    TruthStaff staff;
    staff.x1 = 100;
    staff.y1 = 300;
    staff.x2 = 100 + 1000 * std::cos(turn);
    staff.y2 = 300 + 1000 * std::sin(turn);
    staff.space = kSpace;
    RecognisedScore score;
    score.staves.push_back({0, 0, 90, 262, 1090, 342}); // lines 262..342, middle 302
    StaveSymbol head;
    head.stave = 0;
    head.left = 10;
    head.right = 30;
    head.top = -10;
    head.bottom = 10; // centred on the top line
    score.symbols.push_back(head);
    const std::vector<PlacedSymbol> placed = PlaceOnTruth(score, {staff});
    ASSERT_EQ(placed.size(), 1U);
    const double along = 20;
    const double up = 2 * kSpace;
    EXPECT_NEAR(placed[0].x, 100 + along * std::cos(turn) + up * std::sin(turn), 0.01);
    EXPECT_NEAR(placed[0].y, 300 + along * std::sin(turn) - up * std::cos(turn), 0.01);
    EXPECT_DOUBLE_EQ(placed[0].space, kSpace);
}

// A truth head beyond MIDI's keys (many ledger lines above the staff) is
// held to the key the program's conversion gives its place, which wraps at
// 128; one within the keys keeps its own.
TEST(AccuracyScoring, TruthKeysBeyondMidiWrapAsTheProgramsDo)
{
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json heads = nlohmann::json::array();
    heads.push_back({{"box", {100, 90, 120, 110}}, {"staff", 0}, {"midi", "134"}, {"log", "2"}});
    heads.push_back({{"box", {200, 90, 220, 110}}, {"staff", 0}, {"midi", "77"}, {"log", "2"}});
    truth["symbols"] = {{"NoteHead", heads}};
    const EngravedTruth read = ReadEngravedTruth(truth);
    std::vector<int> keys;
    for (const PlacedSymbol& s : read.symbols)
        if (s.kind == SymbolKind::NoteHead)
            keys.push_back(s.note.key);
    EXPECT_EQ(keys, (std::vector<int>{6, 77}));
}

// The recognition reads the chord diagrams of the strings its option asks
// for (0: any): a truth diagram of other strings is no symbol it missed; one
// whose strings the truth does not give is kept.
TEST(AccuracyScoring, ChordDiagramsOfTheStringsAskedFor)
{
    struct Case {
        int option;
        std::vector<double> kept; // the left x of the truth diagrams kept
    };
    const Case cases[] = {{6, {100, 500}}, {5, {300, 500}}, {0, {100, 300, 500}}};
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json diagrams = nlohmann::json::array();
    diagrams.push_back({{"box", {100, 20, 160, 80}}, {"staff", 0}, {"strings", 6}});
    diagrams.push_back({{"box", {300, 20, 360, 80}}, {"staff", 0}, {"strings", 5}});
    diagrams.push_back({{"box", {500, 20, 560, 80}}, {"staff", 0}});
    truth["symbols"] = {{"ChordDiagram", diagrams}};
    for (const Case& c : cases) {
        std::vector<double> kept;
        for (const PlacedSymbol& s : ReadEngravedTruth(truth, c.option).symbols)
            if (s.kind == SymbolKind::ChordDiagram)
                kept.push_back(s.x - 30);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept) << "option " << c.option;
    }
}

// A flat marks the row of its bowl, low in its box (its stem rises far
// above the note): in a chord of a second it belongs to the lower head,
// level with its bowl, not to the upper one level with its box's middle. A
// sharp marks its middle.
TEST(AccuracyScoring, AFlatBelongsToTheHeadOfItsBowl)
{
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json heads = nlohmann::json::array();
    // A second: heads centred at 130 and 140, both from x 200.
    heads.push_back({{"box", {200, 120, 220, 140}}, {"staff", 0}, {"midi", "71"}, {"log", "2"}});
    heads.push_back({{"box", {200, 130, 220, 150}}, {"staff", 0}, {"midi", "69"}, {"log", "2"}});
    nlohmann::json accidentals = nlohmann::json::array();
    // A flat whose bowl (0.65 spaces above its bottom, 153) is level with
    // the lower head; its box's middle (128) is nearer the upper one.
    accidentals.push_back({{"box", {180, 103, 192, 153}}, {"staff", 0}, {"alteration", "-0.5"}});
    truth["symbols"] = {{"NoteHead", heads}, {"Accidental", accidentals}};
    const EngravedTruth read = ReadEngravedTruth(truth);
    int lower = -1;
    int owner = -2;
    for (std::size_t i = 0; i < read.symbols.size(); ++i) {
        if (read.symbols[i].kind == SymbolKind::NoteHead && read.symbols[i].note.key == 69)
            lower = static_cast<int>(i);
        if (read.symbols[i].kind == SymbolKind::Accidental)
            owner = read.symbols[i].owner;
    }
    EXPECT_EQ(owner, lower);
}

// Between two staves LilyPond names each symbol after the staff nearer
// it: a head on ledger lines below the upper staff named after the lower
// one, its flat (whose box reaches higher) after the upper one. The flat
// still belongs to the head level with its bowl.
TEST(AccuracyScoring, AnAccidentalBelongsToItsHeadWhicheverStaffNamesIt)
{
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json lower = truth["staves"][0];
    for (auto& line : lower["lines"])
        line["y"] = line["y"].get<double>() + 12 * kSpace;
    truth["staves"].push_back(lower);
    truth["systems"] = nlohmann::json::array({nlohmann::json::array({0, 1})});
    nlohmann::json heads = nlohmann::json::array();
    // Five spaces below the upper staff's bottom line (180), centred at 280.
    heads.push_back({{"box", {200, 270, 220, 290}}, {"staff", 1}, {"midi", "58"}, {"log", "2"}});
    nlohmann::json accidentals = nlohmann::json::array();
    // Its bowl 0.65 spaces above the box's bottom (293): level with it.
    accidentals.push_back({{"box", {180, 243, 192, 293}}, {"staff", 0}, {"alteration", "-0.5"}});
    truth["symbols"] = {{"NoteHead", heads}, {"Accidental", accidentals}};
    const EngravedTruth read = ReadEngravedTruth(truth);
    int head = -1;
    int owner = -2;
    for (std::size_t i = 0; i < read.symbols.size(); ++i) {
        if (read.symbols[i].kind == SymbolKind::NoteHead)
            head = static_cast<int>(i);
        if (read.symbols[i].kind == SymbolKind::Accidental)
            owner = read.symbols[i].owner;
    }
    EXPECT_GE(head, 0);
    EXPECT_EQ(owner, head);
}

// Two heads of a chord on lines a third apart, each with its dot in the
// space above it: the lower dot, as near the upper head's middle as the
// lower one's, belongs to the lower head, whose dot row it stands in.
TEST(AccuracyScoring, EachDotOfAChordBelongsToTheHeadOfItsRow)
{
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json heads = nlohmann::json::array();
    // On the middle line (140) and the one below (160).
    heads.push_back({{"box", {200, 130, 220, 150}}, {"staff", 0}, {"midi", "71"}, {"log", "2"}});
    heads.push_back({{"box", {200, 150, 220, 170}}, {"staff", 0}, {"midi", "67"}, {"log", "2"}});
    nlohmann::json dots = nlohmann::json::array();
    dots.push_back({{"box", {226, 126, 234, 134}}, {"staff", 0}});
    dots.push_back({{"box", {226, 146, 234, 154}}, {"staff", 0}});
    truth["symbols"] = {{"NoteHead", heads}, {"Dots", dots}};
    const EngravedTruth read = ReadEngravedTruth(truth);
    std::vector<int> owners;
    std::vector<int> heads71and67(2, -1);
    for (std::size_t i = 0; i < read.symbols.size(); ++i) {
        if (read.symbols[i].kind == SymbolKind::Dot)
            owners.push_back(read.symbols[i].owner);
        if (read.symbols[i].kind == SymbolKind::NoteHead)
            heads71and67[read.symbols[i].note.key == 71 ? 0 : 1] = static_cast<int>(i);
    }
    EXPECT_EQ(owners, heads71and67);
}

// A head drawn on the stave below its chord's keeps that stave's position
// code, as the score draws it there: it is read on the stave below at that
// code (it was read 64 codes lower, far under that stave).
TEST(AccuracyScoring, AHeadDrawnOnTheStaveBelowStandsOnThatStavesLines)
{
    SystemOfStaves system(2);
    SetCurrentScoreHeader(system.score.header);
    StemPlan stem;
    stem.notes = {NotePlan{130, 0x10}};
    system.Writer().Chord(200, {stem});
    const RecognisedScore score = ReadRecognisedScore(system.context(), 0);
    ASSERT_EQ(score.staves.size(), 2u);
    int heads = 0;
    for (const StaveSymbol& s : score.symbols) {
        if (s.kind != SymbolKind::NoteHead)
            continue;
        ++heads;
        EXPECT_EQ(s.stave, 1);
        const double space = score.staves[1].Space();
        EXPECT_NEAR((s.top + s.bottom) / 2, 3 * space, 1.0) << "on the stave's second line";
    }
    EXPECT_EQ(heads, 1);
}

// A head drawn on the neighbouring stave sounds under that stave's clef, as
// the program plays it: the clef in force there where its chord stands, a
// change before the chord counted, one after it not. Such a head was read
// under its stem's stave's clef (a treble head of a bass chord read in bass).
TEST(AccuracyScoring, AHeadOnTheNeighbouringStaveReadsThatStavesClef)
{
    constexpr std::uint8_t kOnStaveBelow = 0x10;
    constexpr std::uint8_t kOnStaveAbove = 0x20;
    constexpr int kChordX = 200;
    struct Row {
        const char* name;
        int stave; // the chord's, of a treble stave over a bass one
        std::uint8_t placement;
        int position;
        int changeX; // a bass clef change on the head's stave at this x; 0 none
        int key;
        int clef;
    };
    const Row rows[] = {
        {"bass chord's head on the treble stave", 1, kOnStaveAbove, 128, 0, 64, 1},
        {"treble chord's head on the bass stave", 0, kOnStaveBelow, 136, 0, 57, 2},
        {"a bass clef there before the chord", 1, kOnStaveAbove, 128, 150, 43, 2},
        {"a bass clef there after the chord", 1, kOnStaveAbove, 128, 300, 64, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves system(2);
        SetCurrentScoreHeader(system.score.header);
        system.At(system.Offsets(1, OT_CLEF)[0])[16] = 2;
        const int other = row.placement == kOnStaveAbove ? row.stave - 1 : row.stave + 1;
        if (row.changeX != 0) {
            system.Select(other);
            const int change = system.Writer().Record(
                OT_CLEF, SystemOfStaves::Box(row.changeX - 5, row.changeX + 5));
            system.At(change)[16] = 0x80 | 2;
        }
        system.Select(row.stave);
        StemPlan stem;
        stem.notes = {NotePlan{row.position, row.placement}};
        system.Writer().Chord(kChordX, {stem});
        const RecognisedScore score = ReadRecognisedScore(system.context(), 0);
        std::vector<std::pair<int, int>> heads; // key, clef
        for (const StaveSymbol& s : score.symbols)
            if (s.kind == SymbolKind::NoteHead) {
                EXPECT_EQ(s.stave, other);
                heads.emplace_back(s.note.key, s.note.clef);
            }
        EXPECT_EQ(heads, (std::vector<std::pair<int, int>>{{row.key, row.clef}}));
    }
}

// The truth's scripts are articulations by family; an ornament the
// recognition does not read is left out, and a found mark of another family
// at a script's place is no pair. Articulations were not scored at all.
TEST(AccuracyScoring, ArticulationsPairByFamily)
{
    nlohmann::json truth = oneStaffTruth();
    nlohmann::json scripts = nlohmann::json::array();
    scripts.push_back({{"box", {200, 70, 210, 80}}, {"staff", 0}, {"glyph", "staccato"}});
    scripts.push_back({{"box", {300, 70, 320, 80}}, {"staff", 0}, {"glyph", "sforzato"}});
    scripts.push_back({{"box", {400, 60, 420, 80}}, {"staff", 0}, {"glyph", "trill"}});
    truth["symbols"] = {{"Script", scripts}};
    const EngravedTruth read = ReadEngravedTruth(truth);
    ASSERT_EQ(read.symbols.size(), 2U);
    EXPECT_EQ(read.symbols[0].kind, SymbolKind::Articulation);
    EXPECT_EQ(read.symbols[0].identity, static_cast<int>(ArticulationFamily::Staccato));
    EXPECT_EQ(read.symbols[1].identity, static_cast<int>(ArticulationFamily::Accent));

    const int accent = static_cast<int>(ArticulationFamily::Accent);
    const std::vector<PlacedSymbol> found = {At(SymbolKind::Articulation, 205, 75, accent),
                                             At(SymbolKind::Articulation, 310, 100, accent)};
    const PageTally tally = TallyPlaced(read.symbols, found);
    EXPECT_EQ(tally.Of(SymbolKind::Articulation).truth, 2);
    EXPECT_EQ(tally.Of(SymbolKind::Articulation).found, 2);
    EXPECT_EQ(tally.Of(SymbolKind::Articulation).matched, 1);
}

// Every tuplet LilyPond printed is in the kept truth, once: a bracketed one
// by its bracket (the number inside it is not counted again), a beamed
// triplet by its number alone. The line-symbol page has six brackets on its
// first staff, four curved ones on its second and eight beamed triplets on
// its third; the symbols pages one bracketed triplet on their fourth. Its
// degraded copy keeps the same truth.
TEST(AccuracyScoring, EveryPrintedTupletIsInTheKeptTruth)
{
    struct Row {
        const char* page;
        std::vector<int> perStaff; // tuplets on each staff from the top; none below
    };
    const Row rows[] = {
        {"line_symbols-3", {6, 4, 8}},
        {"line_symbols_scan300-3", {6, 4, 8}},
        {"symbols_20-1", {0, 0, 0, 1}},
        {"symbols_16_scan400-1", {0, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        std::ifstream in(std::string(ORVANTA_RECOGNITION_PAGES) + "/" + row.page + ".json");
        const nlohmann::json truth = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(truth.is_discarded());
        const EngravedTruth read = ReadEngravedTruth(truth);
        std::vector<int> perStaff(read.staves.size(), 0);
        for (const PlacedSymbol& s : read.symbols) {
            if (s.kind != SymbolKind::Tuplet)
                continue;
            std::size_t nearest = 0;
            for (std::size_t i = 1; i < read.staves.size(); ++i)
                if (std::abs(read.staves[i].y1 - s.y) < std::abs(read.staves[nearest].y1 - s.y))
                    nearest = i;
            ++perStaff[nearest];
        }
        std::vector<int> expected = row.perStaff;
        expected.resize(perStaff.size(), 0);
        EXPECT_EQ(perStaff, expected);
    }
}

// Measures are counted along the line as the program numbers them: a
// repeat start after the line's opening signs, which the program numbers as
// starting no measure (a negative number), opens the line's first measure;
// a barline the program counts closes a measure even before any chord (an
// empty first measure). The head after the barline was read a measure late.
TEST(AccuracyScoring, ARepeatStartAfterTheSignsOpensTheFirstMeasure)
{
    struct Row {
        const char* name;
        int kind;   // of the barline before the first chord
        int number; // the program's number for it
        std::vector<int> measures; // of the two heads
    };
    const Row rows[] = {
        {"repeat start after the clef", 136, -1, {0, 1}},
        {"barline closing an empty measure", 129, 1, {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves system(1);
        SetCurrentScoreHeader(system.score.header);
        reinterpret_cast<BarlineRecord*>(system.At(system.Barline(0, 60, row.kind)))->m_nMeasure =
            static_cast<std::int16_t>(row.number);
        system.Writer().Chord(100, {StemPlan{}});
        system.Barline(0, 200);
        system.Writer().Chord(250, {StemPlan{}});
        const RecognisedScore score = ReadRecognisedScore(system.context(), 0);
        std::vector<int> measures;
        for (const StaveSymbol& s : score.symbols)
            if (s.kind == SymbolKind::NoteHead)
                measures.push_back(s.measure);
        EXPECT_EQ(measures, row.measures);
    }
}

// A tuplet the score hides (one the recognition reads from the measure's
// time where the page prints no number) is drawn nowhere, so it is no
// tuplet found; a shown one is. Hidden tuplets counted as false ones.
TEST(AccuracyScoring, AHiddenTupletIsNoSymbolFound)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        SystemOfStaves system(1);
        SetCurrentScoreHeader(system.score.header);
        StemPlan stem;
        stem.attachments = {OT_TUPL};
        system.Writer().Chord(100, {stem});
        const std::vector<int> tuplets = system.Offsets(0, OT_TUPL);
        ASSERT_EQ(tuplets.size(), 1u);
        system.Object(tuplets[0])->m_rcBox = SystemOfStaves::Box(95, 140);
        if (hidden)
            system.Object(tuplets[0])->m_bFlags |= kObjHidden;
        const RecognisedScore score = ReadRecognisedScore(system.context(), 0);
        const auto found = std::count_if(score.symbols.begin(), score.symbols.end(),
                                         [](const StaveSymbol& s) { return s.kind == SymbolKind::Tuplet; });
        EXPECT_EQ(found, hidden ? 0 : 1);
    }
}

// The keys a key-changes page's truth holds, staff by staff from the left:
// each line starts in its key and its naturals change it to C major. The
// edited copies lose naturals of the first line's cancellation: three of
// four left still cancel, two of four cancel nothing (a reader takes
// naturals for a cancellation only where more than half are left), so
// that line keeps its four sharps and holds no change, and its second C
// (the first has a natural of its own) is C sharp.
TEST(AccuracyScoring, AnErasedCancellationIsNoKeyChange)
{
    struct Row {
        const char* page;
        std::vector<std::vector<int>> perStaff; // keys from the left: sharps > 0, flats < 0
        std::vector<int> firstStaffHeads;       // MIDI keys from the left
    };
    const Row rows[] = {
        {"key_changes-1", {{4, 0}, {-2, 0}}, {72, 72}},
        {"key_changes_one_missing-1", {{4, 0}, {-2, 0}}, {72, 72}},
        {"key_changes_two_missing-1", {{4}, {-2, 0}}, {72, 73}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        std::ifstream in(std::string(ORVANTA_RECOGNITION_PAGES) + "/" + row.page + ".json");
        const nlohmann::json truth = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(truth.is_discarded());
        const EngravedTruth read = ReadEngravedTruth(truth);
        std::vector<std::vector<std::pair<double, int>>> keys(read.staves.size());
        std::vector<std::pair<double, int>> heads;
        for (const PlacedSymbol& s : read.symbols) {
            std::size_t nearest = 0;
            for (std::size_t i = 1; i < read.staves.size(); ++i)
                if (std::abs(read.staves[i].y1 - s.y) < std::abs(read.staves[nearest].y1 - s.y))
                    nearest = i;
            if (s.kind == SymbolKind::KeySignature || s.kind == SymbolKind::KeyChange)
                keys[nearest].emplace_back(s.x, s.identity);
            else if (s.kind == SymbolKind::NoteHead && nearest == 0)
                heads.emplace_back(s.x, s.note.key);
        }
        std::vector<std::vector<int>> perStaff;
        for (auto& staff : keys) {
            std::sort(staff.begin(), staff.end());
            perStaff.emplace_back();
            for (const auto& [x, identity] : staff)
                perStaff.back().push_back(identity);
        }
        EXPECT_EQ(perStaff, row.perStaff);
        std::sort(heads.begin(), heads.end());
        std::vector<int> firstStaffHeads;
        for (const auto& [x, key] : heads)
            firstStaffHeads.push_back(key);
        EXPECT_EQ(firstStaffHeads, row.firstStaffHeads);
    }
}

// Carmen's guitar staff, under a key of one flat, prints no natural before
// the Bs of its measures 8 to 10 (the melody above prints one before its
// own B only): the page's pitch is B flat, as the transcriptions' rule
// says (the key and accidentals of the page decide), not the B natural
// first transcribed, which took every correct reading there for a wrong one.
TEST(AccuracyScoring, AGuitarBWithNoNaturalOnThePageIsBFlat)
{
    std::ifstream in(std::string(ORVANTA_SCANS) + "/truth/carmen.golden.json");
    const nlohmann::json golden = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(golden.is_discarded());
    constexpr int kGuitar = 1;
    // System and measure (from 1) of the three measures, each D3 B3 G4 B3.
    const std::pair<int, int> measures[] = {{2, 4}, {3, 1}, {3, 2}};
    const std::vector<int> printed{50, 58, 67, 58};
    const std::vector<MusicalSymbol> symbols = ReadGoldenNotes(golden);
    for (const auto& [system, measure] : measures) {
        std::vector<std::pair<int, int>> heads;
        for (const MusicalSymbol& s : symbols)
            if (s.kind == SymbolKind::NoteHead && s.system + 1 == system && s.staff == kGuitar &&
                s.measure + 1 == measure)
                heads.emplace_back(s.onset, s.note.key);
        std::sort(heads.begin(), heads.end());
        std::vector<int> keys;
        for (const auto& [onset, key] : heads)
            keys.push_back(key);
        EXPECT_EQ(keys, printed) << "system " << system << " measure " << measure;
    }
}

// The score writes an ending as bits of a barline's repeat byte, on every
// stave of its system (the low nibble: an ending starts right of it; the
// high one: one ends left of it), and draws it over the system's first
// stave only. An ending reaches from the middle of the barline it starts at
// to that of the next that ends it or starts another, else to the stave's
// end; the second stave's bits are no further endings.
TEST(AccuracyScoring, AnEndingRunsFromBarlineToBarlineOverTheFirstStave)
{
    SystemOfStaves system(2);
    SetCurrentScoreHeader(system.score.header);
    const std::pair<int, std::uint8_t> barlines[] = {{100, 0x01}, {200, 0x12}, {300, 0x00}};
    for (int stave : {0, 1})
        for (const auto& [x, bits] : barlines)
            reinterpret_cast<BarlineRecord*>(system.At(system.Barline(stave, x)))->m_bRepeats = bits;
    const RecognisedScore score = ReadRecognisedScore(system.context(), 0);
    std::vector<std::tuple<int, double, double>> endings; // stave, left, right
    for (const StaveSymbol& s : score.symbols)
        if (s.kind == SymbolKind::Ending) {
            endings.emplace_back(s.stave, s.left, s.right);
            EXPECT_LT(s.top, 0) << "over the stave";
            EXPECT_LE(s.bottom, 0) << "over the stave";
        }
    const std::vector<std::tuple<int, double, double>> expected = {{0, 100, 200}, {0, 200, 400}};
    EXPECT_EQ(endings, expected);
}

// An ending says which measures it holds: a found one pairs with the
// truth's only when both its ends lie within a space of the truth's ends
// (a centre within a space is not enough: one a measure too long on both
// sides, or one starting right and ending a measure late, holds other
// measures).
TEST(AccuracyScoring, AnEndingPairsByBothItsEnds)
{
    struct Row {
        const char* name;
        double left; // of the found ending, pixels (the truth's: 200 to 600)
        double right;
        bool pairs;
    };
    const Row rows[] = {
        {"both ends within half a space", 210, 590, true},
        {"both ends a space out", 180, 620, true},
        {"both ends a space and a half out, its centre right", 170, 630, false},
        {"ending a measure late", 200, 760, false},
        {"starting a measure early", 40, 600, false},
    };
    const auto ending = [](double left, double right) {
        PlacedSymbol s = At(SymbolKind::Ending, (left + right) / 2, 60);
        s.length = right - left;
        return s;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<PlacedSymbol> truth = {ending(200, 600)};
        const std::vector<PlacedSymbol> found = {ending(row.left, row.right)};
        EXPECT_EQ(MatchPlaced(truth, found, SymbolKind::Ending).size(), row.pairs ? 1U : 0U);
    }
}

// The endings page's truth holds its six volta brackets, a first and a
// second ending over each line, each end taken at the middle of the barline
// it stands at: a first ending from its barline to the repeat barline, the
// second from there (its bracket starts in the repeat's thick stroke, a
// space right of where the first ends) to the line's end. Its degraded copy
// keeps the same truth.
TEST(AccuracyScoring, EndingsOfTheTruthRunBetweenTheirBarlines)
{
    for (const char* page : {"line_symbols-2", "line_symbols_scan300-2"}) {
        SCOPED_TRACE(page);
        std::ifstream in(std::string(ORVANTA_RECOGNITION_PAGES) + "/" + page + ".json");
        const nlohmann::json truth = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(truth.is_discarded());
        const EngravedTruth read = ReadEngravedTruth(truth);
        std::vector<double> barlines;
        std::vector<PlacedSymbol> endings;
        for (const PlacedSymbol& s : read.symbols) {
            if (s.kind == SymbolKind::Barline)
                barlines.push_back(s.x);
            else if (s.kind == SymbolKind::Ending)
                endings.push_back(s);
        }
        ASSERT_EQ(endings.size(), 6U);
        std::sort(endings.begin(), endings.end(), [](const PlacedSymbol& a, const PlacedSymbol& b) {
            return std::tie(a.y, a.x) < std::tie(b.y, b.x);
        });
        const auto atBarline = [&](double x) {
            return std::any_of(barlines.begin(), barlines.end(),
                               [&](double b) { return std::abs(b - x) < 0.01; });
        };
        for (std::size_t i = 0; i < endings.size(); i += 2) {
            const PlacedSymbol& first = endings[i];
            const PlacedSymbol& second = endings[i + 1];
            EXPECT_NEAR(first.y, second.y, first.space) << "one line";
            EXPECT_TRUE(atBarline(first.x - first.length / 2)) << first.x;
            EXPECT_TRUE(atBarline(first.x + first.length / 2)) << first.x;
            EXPECT_DOUBLE_EQ(first.x + first.length / 2, second.x - second.length / 2)
                << "the second starts where the first ends";
            EXPECT_TRUE(atBarline(second.x + second.length / 2)) << "the line's last barline";
        }
    }
}
