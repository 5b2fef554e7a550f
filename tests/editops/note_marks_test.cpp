// Accidentals of single note heads: set on the head under a point, cleared
// on the head a point names by its position and side of the stem.

#include "editops/note_marks.h"
#include "store/note_heads.h"
#include "store/note_layout_fixture.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr std::uint8_t kSharp = 0x80;
constexpr std::uint8_t kFlat = 0x20;
constexpr std::uint8_t kNatural = 0x08;

// A chord on the placed stave (left 100, top 200, 40 high: positions 132 at
// y 20, 133 at y 15) whose one stem stands at x 100 with a box from 90 to
// 130, so that heads on both sides lie in it; its heads carry accidentals.
struct MarkedHeads : PlacedStave {
    MarkedHeads(std::uint8_t direction, const std::vector<NotePlan>& notes)
    {
        StemPlan plan;
        plan.direction = direction;
        plan.notes = notes;
        plan.box = {90, 0, 130, 40};
        chord = writer.Chord(100, {plan});
        reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox = {90, 0, 130, 40};
        reinterpret_cast<VovObject*>(writer.At(stem()))->m_nAnchorDx = 10;
        for (std::size_t n = 0; n < notes.size(); ++n)
            head(static_cast<int>(n))[12] = kFlat;
        SetChordStemNote(score.context, 0, chord, stem(), 0);
    }
    int stem() const { return chord + 24; }
    std::uint8_t* head(int n) { return writer.At(stem() + 36 + 18 * n); }
    // The page point at the middle of head n, where the heads are drawn.
    SPoint centreOf(int n)
    {
        const CNoteHeads heads(score.context, 0);
        const std::uint8_t* record = writer.At(stem());
        const NoteGlyphs glyphs = heads.GlyphsOf(record[16], false);
        const int x0 = CNoteHeads::StemLineX(record, heads.SizeOf(glyphs.m_nHead).cx);
        const LRect rect = heads.HeadRect(head(n), x0, glyphs.m_nHead);
        return {static_cast<std::int16_t>(100 + (rect.left + rect.right) / 2),
                static_cast<std::int16_t>(200 + (rect.top + rect.bottom) / 2)};
    }
    std::vector<int> accidentals() { return {head(0)[12], head(1)[12]}; }
    int chord = 0;
};

const std::vector<NotePlan> kUpHeads = {{133, kHeadRightOfStem, false},
                                        {132, kHeadLeftOfStem, false}};
const std::vector<NotePlan> kDownHeads = {{133, kHeadLeftOfStem, false},
                                          {132, kHeadRightOfStem, false}};

} // namespace

TEST(NoteMarks, TheHeadUnderThePointTakesTheAccidental)
{
    for (const int n : {0, 1}) {
        SCOPED_TRACE(n);
        MarkedHeads s(kStemUp, kUpHeads);
        HostLookupScope lookup{s.host, s.score.context};
        RecordingMidiLink link;
        ASSERT_EQ(SetNoteMarkAt(s.score.context, s.centreOf(n), NMK_ACCIDENTAL, kSharp), 1);
        std::vector<int> expected = {kFlat, kFlat};
        expected[static_cast<std::size_t>(n)] = kSharp;
        EXPECT_EQ(s.accidentals(), expected);
        ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u);
        EXPECT_EQ(link.m_aRefreshedMeasures[0].second, s.stem());
        // Changing it is the same call.
        ASSERT_EQ(SetNoteMarkAt(s.score.context, s.centreOf(n), NMK_ACCIDENTAL, kNatural), 1);
        EXPECT_EQ(s.head(n)[12], kNatural);
    }
}

TEST(NoteMarks, NothingIsMarkedAwayFromAHeadOrWithoutAScoreObject)
{
    MarkedHeads s(kStemUp, kUpHeads);
    RecordingMidiLink link;
    EXPECT_EQ(SetNoteMarkAt(s.score.context, s.centreOf(0), NMK_ACCIDENTAL, kSharp), -1)
        << "no score object to find the heads with";
    HostLookupScope lookup{s.host, s.score.context};
    EXPECT_EQ(SetNoteMarkAt(s.score.context, {215, 235}, NMK_ACCIDENTAL, kSharp), -1)
        << "in the stem's box but below its heads";
    EXPECT_EQ(SetNoteMarkAt(s.score.context, s.centreOf(0), 2, kSharp), 0) << "unknown kind";
    EXPECT_EQ(ClearNoteMarkAt(s.score.context, s.centreOf(0), 2), 0) << "unknown kind";
    EXPECT_EQ(s.accidentals(), (std::vector<int>{kFlat, kFlat}));
    EXPECT_TRUE(link.m_aRefreshedMeasures.empty());
}

TEST(NoteMarks, APointNamesTheHeadByPositionAndSide)
{
    struct Row {
        const char* name;
        std::uint8_t direction;
        int x, y; // stave-relative
        int head; // -1 none
    };
    // The up stem's heads split at its x plus a quarter of the stave's
    // height (110), the down stem's at its x (100).
    const Row rows[] = {
        {"UpLeftHead", kStemUp, 105, 20, 1},
        {"UpRightHead", kStemUp, 115, 15, 0},
        {"UpLeftOfTheSplitButRightOfTheStem", kStemUp, 108, 20, 1},
        {"UpNoRightHeadAtThatPosition", kStemUp, 115, 20, -1},
        {"DownRightHead", kStemDown, 105, 20, 1},
        {"DownLeftHead", kStemDown, 95, 15, 0},
        {"DownNoLeftHeadAtThatPosition", kStemDown, 95, 20, -1},
        {"NoHeadAtThatPosition", kStemUp, 105, 30, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkedHeads s(row.direction, row.direction == kStemUp ? kUpHeads : kDownHeads);
        const int expected = row.head < 0 ? -1 : s.stem() + 36 + 18 * row.head;
        const SPoint point{static_cast<std::int16_t>(row.x), static_cast<std::int16_t>(row.y)};
        EXPECT_EQ(FindStemOfNoteAt(s.score.context, 0, point), expected);

        RecordingMidiLink link;
        const SPoint page{static_cast<std::int16_t>(100 + row.x),
                          static_cast<std::int16_t>(200 + row.y)};
        EXPECT_EQ(ClearNoteMarkAt(s.score.context, page, NMK_ACCIDENTAL), row.head < 0 ? -1 : 1);
        std::vector<int> left = {kFlat, kFlat};
        if (row.head >= 0)
            left[static_cast<std::size_t>(row.head)] = 0;
        EXPECT_EQ(s.accidentals(), left);
        EXPECT_EQ(link.m_aRefreshedMeasures.size(), row.head < 0 ? 0u : 1u);
    }
    TestScore score;
    EXPECT_EQ(FindStemOfNoteAt(score.context, 0, {0, 0}), -1) << "no stave";
}
