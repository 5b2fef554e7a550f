// The record under a point by the kinds' priority, the chords inside a
// rectangle, and the stems a dragged trill covers.

#include "layout/stave_records.h"
#include "selection/hit_test.h"
#include "selection_page.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// A negative offset means no record was hit and reads as "none", so a miss compares like any other
// tag. The length is given as 4 because the tag is followed directly by the record's other bytes,
// with no terminator to stop at.
std::string tagAt(StaveWriter& writer, int offset)
{
    return offset < 0 ? "none" : std::string(reinterpret_cast<const char*>(writer.At(offset)), 4);
}

// The first two rows write the same slur and beam in both orders, so the kind must decide there;
// between two texts the later record wins. The edge rows all use the point (50, 20): a box ending
// at 50 and 20 misses it, one starting there holds it.
TEST(HitTestObject, OverlappingKindsByTheirPriority)
{
    struct Row {
        const char* name;
        std::vector<std::pair<int, SRect>> records; // in stream order
        SPoint point;                               // stave-relative
        const char* expected;
        int expectedIndex; // which of two records of the same tag, -1 any
    };
    const Row rows[] = {
        {"a slur beats a beam below it", {{OT_BEAM, Box(0, 0, 100, 40)}, {OT_SLUR, Box(0, 0, 100, 40)}},
         {50, 20}, "slur", -1},
        {"a slur beats a beam above it", {{OT_SLUR, Box(0, 0, 100, 40)}, {OT_BEAM, Box(0, 0, 100, 40)}},
         {50, 20}, "slur", -1},
        {"a stem beats a slur", {{OT_STEM, Box(40, 0, 60, 40)}, {OT_SLUR, Box(0, 0, 100, 40)}},
         {50, 20}, "stem", -1},
        {"of two texts the later", {{OT_TEXT, Box(0, 0, 100, 40)}, {OT_TEXT, Box(20, 10, 80, 30)}},
         {50, 20}, "text", 1},
        {"right and bottom edges are outside", {{OT_DYNS, Box(0, 0, 50, 20)}}, {50, 20}, "none", -1},
        {"left and top edges are inside", {{OT_DYNS, Box(50, 20, 60, 30)}}, {50, 20}, "dyns", -1},
        {"an inverted box never holds", {{OT_DYNS, Box(60, 0, 40, 40)}}, {50, 20}, "none", -1},
        {"a guitar chord beats a metronome mark",
         {{OT_GUCH, Box(0, 0, 100, 40)}, {OT_TEMK, Box(0, 0, 100, 40)}}, {50, 20}, "guch", -1},
    };
    for (const Row& row : rows) {
        SelectionPage s;
        StaveWriter writer = s.Select(0, 0);
        std::vector<int> offsets;
        for (const auto& [type, box] : row.records)
            offsets.push_back(writer.Record(type, box));
        // HitTestObject expects page coordinates: the row's (50, 20) becomes (150, 220). The call
        // rewrites the point in place, so it must not be const and has to be rebuilt for each row.
        SPoint point = {kPageLeft + row.point.x, StaveTop(0, 0) + row.point.y};
        const int hit = HitTestObject(s.score, 0, point);
        EXPECT_EQ(tagAt(writer, hit), row.expected) << row.name;
        // With two records of one tag the tag cannot tell which was hit, so the row also names its
        // place in the stream.
        if (row.expectedIndex >= 0) {
            EXPECT_EQ(hit, offsets[row.expectedIndex]) << row.name;
        }
        EXPECT_EQ(point.x, row.point.x) << row.name << ": the point is made stave-relative";
        EXPECT_EQ(point.y, row.point.y) << row.name;
    }
}

// The stem is moved to 300..302 because one in its usual place would cover the point at 205 and
// win over the chord, hiding whether heads are skipped.
TEST(HitTestObject, NeverANoteHead)
{
    SelectionPage s;
    StaveWriter writer = s.Select(0, 0);
    StemPlan stem;
    stem.box = Box(300, 0, 302, 30); // a thin stem away from the head
    writer.Chord(200, {stem});
    SPoint point = {kPageLeft + 205, StaveTop(0, 0) + 20};
    EXPECT_EQ(tagAt(writer, HitTestObject(s.score, 0, point)), "vrte")
        << "the chord's box, not its head";
}

// The result packs two record offsets: the last chord met in the upper 16 bits, the first in the
// lower 16. One chord alone fills both halves, and -1 means none. The band from 112 to 500 only
// touches chord a's right edge (100 + 12) and chord c's left edge, and both count.
TEST(FindChordsInRect, TheFirstAndTheLastChordMet)
{
    SelectionPage s;
    StaveWriter writer = s.Select(0, 0);
    const int a = writer.Chord(100, {StemPlan{}});
    const int b = writer.Chord(300, {StemPlan{}}, true);
    const int c = writer.Chord(500, {StemPlan{}});
    const auto page = [](int left, int right) {
        return LRect{kPageLeft + left, StaveTop(0, 0), kPageLeft + right, StaveTop(0, 0) + 10};
    };
    EXPECT_EQ(FindChordsInRect(s.score, 0, page(112, 500)), c << 16 | a) << "edges included";
    EXPECT_EQ(FindChordsInRect(s.score, 0, page(250, 350)), b << 16 | b) << "a grace chord";
    EXPECT_EQ(FindChordsInRect(s.score, 0, page(600, 700)), -1);
}

TEST(MarkStemsUnderTrill, StemsOfTheTrillsVoiceStrictlyInside)
{
    struct Row {
        const char* name;
        int trillVoice;
        std::vector<bool> marked; // stems at 200 (voice 0), 400 (voice 1), 600 (voice 0)
    };
    const Row rows[] = {
        {"a trill of every voice", -1, {true, true, false}},
        {"a trill of voice 1", 1, {false, true, false}},
    };
    for (const Row& row : rows) {
        SelectionPage s;
        StaveWriter writer = s.Select(0, 0);
        std::vector<int> stems;
        for (const auto& [x, voice] : {std::pair{200, 0}, {400, 1}, {600, 0}}) {
            StemPlan stem;
            stem.voice = voice;
            stems.push_back(writer.Chord(x, {stem}) + 24);
        }
        // The third stem starts at 600, exactly on the trill's right edge, so it is not strictly
        // inside. Marking it beforehand shows that the call also takes marks away.
        writer.At(stems[2])[5] |= kObjSelected; // a mark outside the band goes
        const int trill = writer.Record(OT_TRIL, Box(150, -40, 600, -20));
        WriteInt16(writer.At(trill), 20, row.trillVoice);
        const LRect band = {kPageLeft + 600, StaveTop(0, 0) - 30, kPageLeft + 150,
                            StaveTop(0, 0) - 35}; // given reversed
        EXPECT_EQ(MarkStemsUnderTrill(s.score, 0, band), 0);
        for (std::size_t n = 0; n < stems.size(); ++n)
            EXPECT_EQ(Marked(writer.At(stems[n])), row.marked[n]) << row.name << ", stem " << n;
    }
}

} // namespace
