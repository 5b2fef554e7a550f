// Tuplets a page implies without printing them: the beam groups of one value
// that make an overflowing measure fill its time exactly when read as
// tuplets, and those groups made hidden tuplets of the recognised score.

#include "recognition/driver/implied_tuplets.h"

#include "editops/stem_group_records.h"
#include "editops/system_fixture.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/score_header.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Units of 1/210 tick, a whole note 384 ticks.
constexpr int kSixteenth = 24 * 210;
constexpr int kEighth = 48 * 210;
constexpr int kQuarter = 96 * 210;

// A chord of the measure: its value, a rest or not, its beam group (0 none)
// and the ratio of a tuplet it is in already (0 none).
struct Chord {
    int value = kSixteenth;
    bool rest = false;
    int beam = 0;
    int tupletActual = 0;
    int tupletNormal = 0;
};

std::vector<Chord> Beamed(int count, int value, int beam)
{
    return std::vector<Chord>(static_cast<std::size_t>(count), Chord{value, false, beam});
}

std::vector<Chord> operator+(std::vector<Chord> a, const std::vector<Chord>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<MeasureEvent> EventsOf(const std::vector<Chord>& chords)
{
    std::vector<MeasureEvent> events;
    for (const Chord& c : chords) {
        MeasureEvent e;
        e.written = c.value;
        e.played = c.tupletActual != 0 ? c.value * c.tupletNormal / c.tupletActual : c.value;
        e.beam = c.beam;
        e.rest = c.rest;
        e.inTuplet = c.tupletActual != 0;
        events.push_back(e);
    }
    return events;
}

const Chord kSixteenthRest{kSixteenth, true, 0};

} // namespace

TEST(ImpliedTuplets, GroupsThatFillAnOverflowingMeasure)
{
    const std::vector<Chord> sextuplet = std::vector<Chord>{kSixteenthRest} + Beamed(5, kSixteenth, 1);
    std::vector<Chord> fourSextuplets;
    for (int beat = 0; beat < 4; ++beat) {
        fourSextuplets = fourSextuplets + std::vector<Chord>{kSixteenthRest};
        fourSextuplets = fourSextuplets + Beamed(5, kSixteenth, beat + 1);
    }
    std::vector<Chord> triplet = Beamed(3, kEighth, 7);
    for (Chord& c : triplet) {
        c.tupletActual = 3;
        c.tupletNormal = 2;
    }
    struct Row {
        const char* name;
        std::vector<Chord> chords;
        int beats; // of a quarter
        std::vector<ImpliedTuplet> tuplets;
    };
    const Row rows[] = {
        {"a sixteenth rest and five beamed sixteenths on each beat of 4/4",
         fourSextuplets,
         4,
         {{0, 5, 6, 4}, {6, 11, 6, 4}, {12, 17, 6, 4}, {18, 23, 6, 4}}},
        {"three beamed eighths, then two, in 2/4",
         Beamed(3, kEighth, 1) + Beamed(2, kEighth, 2),
         2,
         {{0, 2, 3, 2}}},
        {"two beamed eighths, then three, in 2/4",
         Beamed(2, kEighth, 1) + Beamed(3, kEighth, 2),
         2,
         {{2, 4, 3, 2}}},
        {"twelve beamed sixteenths in 2/4 are two sextuplets",
         Beamed(12, kSixteenth, 1),
         2,
         {{0, 5, 6, 4}, {6, 11, 6, 4}}},
        {"two beamed triplets of sixteenths and a quarter in 2/4",
         Beamed(3, kSixteenth, 1) + Beamed(3, kSixteenth, 2) + std::vector<Chord>{{kQuarter}},
         2,
         {{0, 2, 3, 2}, {3, 5, 3, 2}}},
        {"a printed triplet, then an unmarked one, in 2/4",
         triplet + Beamed(3, kEighth, 8),
         2,
         {{3, 5, 3, 2}}},
        {"a measure that fits as written", Beamed(2, kEighth, 1) + Beamed(2, kEighth, 2), 2, {}},
        {"a group of sixteenths and eighths (a misread beam) is no tuplet",
         std::vector<Chord>{{kSixteenth, false, 1}, {kEighth, false, 1}, {kEighth, false, 1},
                            {kSixteenth, false, 1}} +
             Beamed(2, kEighth, 2),
         2,
         {}},
        {"unbeamed eighths are no tuplet",
         Beamed(3, kEighth, 0) + Beamed(2, kEighth, 2),
         2,
         {}},
        {"a group off the beat is no tuplet",
         std::vector<Chord>{{kEighth}} + Beamed(3, kEighth, 1) + std::vector<Chord>{{kEighth}},
         2,
         {}},
        {"a sextuplet whose rest was not read stays as written", Beamed(5, kSixteenth, 1) + sextuplet,
         2,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ImpliedTuplet> found =
            FindImpliedTuplets(EventsOf(row.chords), row.beats * kQuarter, kQuarter);
        ASSERT_EQ(found.size(), row.tuplets.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].first, row.tuplets[i].first);
            EXPECT_EQ(found[i].last, row.tuplets[i].last);
            EXPECT_EQ(found[i].actual, row.tuplets[i].actual);
            EXPECT_EQ(found[i].normal, row.tuplets[i].normal);
        }
    }
}

// On a stave of 2/4: a measure of three beamed eighths and two, then one of
// two beamed pairs, then a measure of two voices (stems up and down on one
// chord) that overflows. Only the first gets a tuplet, hidden, over its
// three eighths with the ratio 3:2; the time signature of the line runs on.
TEST(ImpliedTuplets, AnOverflowingMeasureOfTheScoreGetsAHiddenTuplet)
{
    SystemOfStaves system(1);
    SetCurrentScoreHeader(system.score.header);
    StaveWriter writer = system.Writer();
    const int time = writer.Record(OT_TMSG, SystemOfStaves::Box(30, 40));
    RecordView<TimeSignatureRecord>(system.At(time)).m_bNumerator = 2;
    RecordView<TimeSignatureRecord>(system.At(time)).m_bDenominator = 4;
    int id = 100;
    // Beam groups of `count` eighths from x, each chord 20 apart.
    const auto group = [&](int x, int count, bool twoVoices = false) {
        ++id;
        for (int n = 0; n < count; ++n) {
            StemPlan stem;
            stem.value = 5;
            stem.attachments = {n == 0 ? OT_BEAM : OT_BEAM_PART};
            std::vector<StemPlan> stems = {stem};
            if (twoVoices)
                stems.push_back(StemPlan{kStemDown, 1, {NotePlan{128}}, {}, {}, 5});
            writer.Chord(x + 20 * n, stems);
        }
        for (int offset : system.Offsets(0, OT_BEAM))
            if (RecordView<BeamRecord>(system.At(offset)).m_nId == 0)
                RecordView<BeamRecord>(system.At(offset)).m_nId = static_cast<std::int16_t>(id);
        for (int offset : system.Offsets(0, OT_BEAM_PART))
            if (RecordView<BeamPartRecord>(system.At(offset)).m_nId == 0)
                RecordView<BeamPartRecord>(system.At(offset)).m_nId = static_cast<std::int16_t>(id);
    };
    group(50, 3);
    group(110, 2);
    system.Barline(0, 160);
    group(170, 2);
    group(220, 2);
    system.Barline(0, 270);
    group(280, 3, true);
    group(340, 2, true);

    EXPECT_EQ(ImplyTuplets(system.context(), 0), 1);
    system.Select(0);
    const std::vector<int> tuplets = system.Offsets(0, OT_TUPL);
    ASSERT_EQ(tuplets.size(), 1u);
    const TupletRecord& tuplet = RecordView<TupletRecord>(system.At(tuplets[0]));
    EXPECT_NE(tuplet.m_Header.m_bFlags & kObjHidden, 0);
    EXPECT_EQ(tuplet.m_abRatio[0], 3);
    EXPECT_EQ(tuplet.m_abRatio[1], 2);
    std::vector<int> memberXs;
    for (const StemGroupMember& member :
         FindStemGroupRecords(system.context(), 0, 0, OT_TUPL, tuplet.m_nId, 128))
        memberXs.push_back(GetObjectX(system.At(member.m_nStem)));
    EXPECT_EQ(memberXs, (std::vector<int>{50, 70, 90}));
}
