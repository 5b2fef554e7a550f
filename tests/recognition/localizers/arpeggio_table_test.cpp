// The arpeggio table: strokes joined and given the staves they reach, then
// written before the first stem of the chord just right of them, on a
// system of two staves built by hand (stave origins (100, 200) and
// (100, 500), lines 20 pixels apart).

#include "recognition/localizers/arpeggio_table.h"

#include "editops/stave_walks.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/staff_table.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kOriginX = 100;
constexpr int kOriginY[] = {200, 500};

// A stroke six pixels wide: the tolerance of a table of such strokes is 12.
LRect Stroke(int left, int top, int bottom)
{
    return {left, top, left + 6, bottom};
}

struct Written {
    int stave;
    std::string tags; // the chord group's tags in stream order
    LRect box;        // page pixels
    int id;
    int first;
    int last;
    int spread;
    int stemMark;
};

class CTwoStaves
{
public:
    CTwoStaves()
    {
        m_page.m_nWidth = 2480;
        m_page.m_nHeight = 3508;
        for (int s = 0; s < 2; ++s) {
            StaffRecord& staff = m_staves[s];
            staff = {};
            staff.XStart = kOriginX;
            staff.XEnd = 2380;
            staff.LineSpacing = 20;
            staff.BreakCount = 2;
            for (int b = 0; b < 2; ++b) {
                staff.Breaks[b].x = b == 0 ? staff.XStart : staff.XEnd;
                for (int line = 0; line < kStaffLineCount; ++line)
                    staff.Breaks[b].y[line] = kOriginY[s] + 20 * line;
            }
            LocSetStaveParams(m_localizer, s, &staff, &m_page, 22, 26);
        }
    }

    CLocArpeggioTable& Table() { return m_localizer.Arpeggios(); }
    void Add(const LRect& r, int stave) { Table().AddCandidate(r.left, r.top, r.right, r.bottom, stave); }

    // A chord of one stem at page x `left` reaching from `top` to `bottom`;
    // its box is 20 wide, its stem at its right edge.
    void AddChord(int stave, int left, int top, int bottom)
    {
        ASSERT_TRUE(m_score.SelectStave(0, 0, 0, 0, stave));
        ScoreContext* context = m_score.context;
        std::uint8_t* chord = InsertObjectAtX(context, 0, left - kOriginX + 10, sizeof(ChordRecord), OT_VRTE);
        ASSERT_NE(chord, nullptr);
        ChordRecord& record = RecordView<ChordRecord>(chord);
        record.m_bStems = 1;
        SetSRect(record.m_Header.m_rcBox, left - kOriginX, top - kOriginY[stave], left - kOriginX + 20,
                 bottom - kOriginY[stave]);
        const int offset = GetObjectOffset(context, 0);
        GoToObject(context, 0, offset + static_cast<int>(sizeof(ChordRecord)));
        std::uint8_t* stem = NewObject(context, 0, sizeof(StemRecord), OT_STEM);
        ASSERT_NE(stem, nullptr);
        SetSRect(RecordView<StemRecord>(stem).m_Header.m_rcBox, left - kOriginX + 18, top - kOriginY[stave],
                 left - kOriginX + 20, bottom - kOriginY[stave]);
    }

    int Write()
    {
        ResetCursor(m_score.context, 0);
        EXPECT_NE(SelectScorePart(m_score.context, 0, 0), 0);
        EXPECT_NE(SelectPage(m_score.context, 0, 0), 0);
        return Table().WriteToScore(m_score.context, 0);
    }

    std::vector<Written> Records()
    {
        std::vector<Written> found;
        ScoreContext* context = m_score.context;
        for (int s = 0; s < 2; ++s) {
            EXPECT_TRUE(m_score.SelectStave(kWorkCursor, 0, 0, 0, s));
            std::vector<std::uint8_t*> objects;
            std::string tags;
            for (std::uint8_t* o = FirstObject(context, kWorkCursor); o != nullptr; o = NextObject(context, kWorkCursor)) {
                objects.push_back(o);
                tags += std::string(reinterpret_cast<const char*>(o), 4) + " ";
            }
            for (std::size_t i = 0; i < objects.size(); ++i) {
                if (GetObjectType(objects[i]) != OT_ARPG)
                    continue;
                const ArpeggioRecord& a = RecordView<ArpeggioRecord>(objects[i]);
                const SRect& b = a.m_Header.m_rcBox;
                const bool stemNext = i + 1 < objects.size() && GetObjectType(objects[i + 1]) == OT_STEM;
                found.push_back({s, tags,
                                 {b.left + kOriginX, b.top + kOriginY[s], b.right + kOriginX, b.bottom + kOriginY[s]},
                                 a.m_wId, a.m_bFirstStave, a.m_bLastStave, a.m_bDefault,
                                 stemNext ? RecordView<StemRecord>(objects[i + 1]).m_bArpeggio : -1});
            }
        }
        return found;
    }

    PageDescriptor m_page{};
    StaffRecord m_staves[2]{};
    CLocalizer m_localizer;
    TestScore m_score{ScoreShape{1, 1, 1, 2}};
};

class ArpeggioTable : public ::testing::Test, public CTwoStaves
{
};

bool Same(const LRect& a, const LRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ArpeggioTable, ABrokenStrokeIsStoredOnce)
{
    Add(Stroke(300, 205, 240), 0);
    Add(Stroke(302, 250, 280), 0); // 10 below, 2 to the right: under the tolerance of 12
    Add(Stroke(301, 180, 196), 0); // continues it upwards, 9 above
    ASSERT_EQ(Table().GetCount(), 1);
    EXPECT_TRUE(Same(Table().GetRect(0), LRect{300, 180, 306, 280})) << "a merge keeps left and right";
    Add(Stroke(300, 292, 320), 0); // 12 below: not under the tolerance
    Add(Stroke(320, 205, 240), 0); // 20 to the right
    EXPECT_EQ(Table().GetCount(), 3);
}

TEST_F(ArpeggioTable, StavesReachedAtThePageEdges)
{
    Add(Stroke(300, 150, 280), 0);  // above the first stave: nothing above it
    Add(Stroke(400, 500, 640), 1);  // below the last stave: nothing below it
    Add(Stroke(500, 260, 560), 0);  // from stave 0 into stave 1
    Add(Stroke(600, 260, 560), 1);  // from stave 1 up into stave 0
    Add(Stroke(700, 290, 320), 0);  // below stave 0, above stave 1's top line
    ASSERT_EQ(Table().GetCount(), 5);
    const int expected[][2] = {{0, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Table().GetFirstStave(k), expected[k][0]) << k;
        EXPECT_EQ(Table().GetLastStave(k), expected[k][1]) << k;
    }
}

TEST_F(ArpeggioTable, TheHundredAndFirstStrokeIsDropped)
{
    for (int k = 0; k < kMaxArpeggios; ++k)
        EXPECT_EQ(Table().AddCandidate(120 + 20 * k, 205, 126 + 20 * k, 270, 0), 1);
    EXPECT_EQ(Table().AddCandidate(2300, 205, 2306, 270, 0), 0);
    EXPECT_EQ(Table().GetCount(), kMaxArpeggios);
    // A stroke that continues a stored one is still joined.
    EXPECT_EQ(Table().AddCandidate(120, 275, 126, 279, 0), 1);
    EXPECT_EQ(Table().GetRect(0).bottom, 279);
}

// Which chords a stroke at x 300..306 (rows 205..275 of stave 0) goes to.
TEST(ArpeggioChord, OnlyTheChordJustRightOfTheStroke)
{
    struct Case {
        const char* name;
        int chordLeft;
        int chordTop;
        int chordBottom;
        bool written;
    };
    const Case cases[] = {
        {"just right", 310, 210, 270, true},
        {"three stroke widths away (17 < 18)", 323, 210, 270, true},
        {"too far right (18)", 324, 210, 270, false},
        {"too far left: does not pass the stroke", 280, 210, 270, false},
        {"above the stroke", 310, 120, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTwoStaves page;
        page.AddChord(0, c.chordLeft, c.chordTop, c.chordBottom);
        page.Add(Stroke(300, 205, 275), 0);
        EXPECT_EQ(page.Write(), 1);
        EXPECT_EQ(page.Records().size(), c.written ? 1u : 0u);
    }
}

TEST_F(ArpeggioTable, WrittenBeforeTheFirstStemWithTheDefaultSpread)
{
    AddChord(0, 310, 210, 270);
    Add(Stroke(300, 205, 275), 0);
    ASSERT_EQ(Write(), 1);
    const std::vector<Written> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].tags, "sbeg vrte arpg stem send ");
    EXPECT_TRUE(Same(records[0].box, Stroke(300, 205, 275)));
    EXPECT_NE(records[0].id, 0);
    EXPECT_EQ(records[0].first, 0);
    EXPECT_EQ(records[0].last, 0);
    EXPECT_EQ(records[0].spread, 64);
    EXPECT_EQ(records[0].stemMark, 0x80);
    EXPECT_EQ(Table().GetCount(), 0) << "the table is empty after writing";
}

TEST_F(ArpeggioTable, TheSpreadComesFromTheRunsSettings)
{
    m_localizer.SetSettings({.m_nArpeggioSpread = 96});
    AddChord(0, 310, 210, 270);
    Add(Stroke(300, 205, 275), 0);
    ASSERT_EQ(Write(), 1);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].spread, 96);
}

TEST_F(ArpeggioTable, TheFirstStoredStrokeWins)
{
    AddChord(0, 320, 210, 270);
    AddChord(0, 420, 210, 270);
    Add(Stroke(310, 205, 275), 0);
    Add(Stroke(306, 205, 275), 0); // also within reach of the first chord
    ASSERT_EQ(Write(), 1);
    const std::vector<Written> records = Records();
    ASSERT_EQ(records.size(), 1u) << "the second stroke reaches no later chord";
    EXPECT_EQ(records[0].box.left, 310);
}

TEST_F(ArpeggioTable, AStrokeThroughBothStavesIsWrittenInBothWithOneId)
{
    AddChord(0, 310, 210, 280);
    AddChord(1, 310, 500, 570);
    Add(Stroke(300, 205, 575), 0);
    ASSERT_EQ(Write(), 1);
    const std::vector<Written> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].stave, 0);
    EXPECT_EQ(records[1].stave, 1);
    EXPECT_EQ(records[0].id, records[1].id);
    for (const Written& w : records) {
        EXPECT_EQ(w.first, 0);
        EXPECT_EQ(w.last, 1);
        EXPECT_EQ(w.stemMark, 0x80);
    }
}

TEST_F(ArpeggioTable, WithOneMatchingChordTheRecordNarrowsToItsStave)
{
    AddChord(1, 310, 500, 570); // stave 0 has no chord there
    Add(Stroke(300, 205, 575), 0);
    ASSERT_EQ(Write(), 1);
    const std::vector<Written> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].stave, 1);
    EXPECT_EQ(records[0].first, 1);
    EXPECT_EQ(records[0].last, 1);
}

// Object ids once outlived their page: a later page's stroke in the same
// slot wrote the id an earlier page's arpeggio carries.
TEST_F(ArpeggioTable, ASecondPageGetsFreshIds)
{
    AddChord(0, 310, 210, 270);
    Add(Stroke(300, 205, 275), 0);
    ASSERT_EQ(Write(), 1);
    const int first = Records().at(0).id;
    m_localizer.Free();
    for (int s = 0; s < 2; ++s)
        LocSetStaveParams(m_localizer, s, &m_staves[s], &m_page, 22, 26);
    AddChord(0, 910, 210, 270);
    Add(Stroke(900, 205, 275), 0);
    ASSERT_EQ(Write(), 1);
    const std::vector<Written> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[1].id, first);
}

} // namespace
