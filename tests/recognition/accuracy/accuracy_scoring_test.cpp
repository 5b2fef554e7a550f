// The accuracy report's scoring on hand-made symbols: found symbols paired
// one to one with the truth's within each kind's tolerance, a missed and a
// false symbol counted, identities and owners respected, pitches and
// values judged; the golden notes read into places in the music and paired
// there; a recognised stave laid along a turned truth staff.

#include "recognition/accuracy/engraved_truth.h"
#include "recognition/accuracy/golden_notes.h"
#include "recognition/accuracy/recognised_score.h"
#include "recognition/accuracy/symbol_matching.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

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

// The golden notes become places in the music: the clef and key at each
// staff's start, the time printed there, a clef change at a
// measure's start and one inside a measure, every pitch of a chord, a rest;
// grace notes are left out.
TEST(AccuracyScoring, GoldenNotesAsPlacesInTheMusic)
{
    const nlohmann::json golden = nlohmann::json::parse(R"({
      "page": "test", "image": "test.png",
      "systems": [ { "staves": [ { "measures": [
        { "number": 1, "clef": "treble", "key": -1, "time": "3/4", "length": "3/4", "events": [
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
    const std::vector<MusicalSymbol> truth = {at(SymbolKind::NoteHead, 0, 0, 60),
                                              at(SymbolKind::NoteHead, 0, 96, 62),
                                              at(SymbolKind::NoteHead, 1, 0, 64)};
    const std::vector<MusicalSymbol> found = {
        at(SymbolKind::NoteHead, 0, 1, 60), at(SymbolKind::NoteHead, 0, 98, 62),
        at(SymbolKind::NoteHead, 2, 0, 64), at(SymbolKind::Tie, 0, 0, -1)};
    const PageTally tally = TallyMusical(truth, found);
    EXPECT_EQ(tally.Of(SymbolKind::NoteHead).matched, 1);
    EXPECT_EQ(tally.pitchRight, 1);
    EXPECT_FALSE(tally.Measured(SymbolKind::Tie));
    EXPECT_EQ(tally.Of(SymbolKind::Tie).found, 0);
    EXPECT_TRUE(tally.Measured(SymbolKind::Clef));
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
