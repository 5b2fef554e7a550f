// The barline records of a recognised page: a piano system made from its
// staff table, its barline rows filled by hand, then written as "barl"
// records; the types read from the rows, the start and final barlines, the
// rows rewritten, and what the MIDI link is told.

#include "recognition/pages/score_records/barline_records.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/score_records/system_objects.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"

#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kXStart = 150;
constexpr int kXEnd = 2300;
constexpr int kThin = kBarThin;
constexpr int kThick = kBarThick;
constexpr int kDots = kBarRepeatDots;

struct Row {
    int x; // from the staff start
    int width;
    int kind;
};

struct Record {
    int type;
    SRect box;
    int anchor;
    int ending;
};

StaffRecord PianoStaff(int top, int flags, int xEnd = kXEnd)
{
    StaffRecord staff{};
    staff.Flags = flags;
    staff.XStart = kXStart;
    staff.XEnd = xEnd;
    staff.LineSpacing = 10;
    staff.BreakCount = 3;
    for (int b = 0; b < 3; ++b) {
        staff.Breaks[b].x = kXStart + b * (xEnd - kXStart) / 2;
        for (int l = 0; l < kStaffLineCount; ++l)
            staff.Breaks[b].y[l] = top + 10 * l;
    }
    return staff;
}

// A page of one piano system (staves at 300 and 420, 40 high, lines 10
// apart, joined, ending at `xEnd`), made in the score; the rows are the
// same at both staves.
class CPianoPage
{
public:
    explicit CPianoPage(int xEnd = kXEnd)
    {
        recognised.SetResolution(300);
        EXPECT_EQ(SelectScorePart(score.context, 0, 0), SL_SCOREPART);
        EXPECT_EQ(SelectPage(score.context, 0, 0), SL_PAGE);
        *table = {};
        table->Staves[0] = PianoStaff(300, kStaffJoinBelow, xEnd);
        table->Staves[1] = PianoStaff(420, kStaffJoinAbove, xEnd);
        table->Count = 2;
        *buffer = {};
        EXPECT_EQ(
            BuildSystemObjects(recognised, score.header, score.context, *table, nullptr, nullptr),
            1);
        link.m_aEvents.clear();
        link.m_nBarMapRebuilds = 0;
    }
    CPianoPage(const CPianoPage&) = delete;
    CPianoPage& operator=(const CPianoPage&) = delete;

    void Fill(const std::vector<Row>& rows)
    {
        for (int s = 0; s < table->Count; ++s) {
            BarlineBlock& block = buffer->blocks[s];
            const int top = table->Staves[s].Breaks[0].y[0];
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Row& r = rows[i];
                block.rows[i + 1] = {static_cast<std::int16_t>(kXStart + r.x), static_cast<std::int16_t>(top),
                                     static_cast<std::int16_t>(kXStart + r.x + r.width),
                                     static_cast<std::int16_t>(top + 40), static_cast<std::int16_t>(r.kind)};
            }
            block.rows[0].left = static_cast<std::int16_t>(rows.size() + 1);
        }
    }

    // The "barl" records of stave `stave` of the first system, in order.
    std::vector<Record> Records(int stave)
    {
        std::vector<Record> records;
        UnselectScorePart(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        SelectPage(score.context, 0, 0);
        SelectSystem(score.context, 0, 0);
        if (SelectStave(score.context, 0, stave) == 0)
            return records;
        for (std::uint8_t* object = FirstObject(score.context, 0); object != nullptr;
             object = NextObject(score.context, 0))
            if (GetObjectType(object) == OT_BARL) {
                const auto* bar = reinterpret_cast<const BarlineRecord*>(object);
                records.push_back({bar->m_bKind, bar->m_Header.m_rcBox, bar->m_Header.m_nAnchorDx, bar->m_bRepeats});
            }
        UnselectSystem(score.context, 0);
        return records;
    }

    int Write(bool endings = false)
    {
        return WriteSystemBarlines(recognised, score.context, *table, *buffer, endings);
    }

    CRecognitionPage recognised;
    RecordingMidiLink link;
    TestScore score{ScoreShape{1, 1, 0, 0}};
    std::unique_ptr<PageStaffTable> table = std::make_unique<PageStaffTable>();
    std::unique_ptr<PageBarlines> buffer = std::make_unique<PageBarlines>();
};

std::vector<int> Types(const std::vector<Record>& records)
{
    std::vector<int> types;
    for (const Record& r : records)
        types.push_back(r.type);
    return types;
}

// The final row of the cases: ending at the staff's end.
const Row kEnd{kXEnd - kXStart - 4, 4, kThin};
const Row kStart{0, 3, kThin};

// u = 4: rows closer than 8u (32 pixels) left to left are one barline.
TEST(BarlineRecords, TypesFromTheKindsOfTheRows)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<int> types; // of each stave's records
    };
    const std::vector<Case> cases = {
        {"start, single and final barlines", {kStart, {400, 4, kThin}, kEnd}, {129, 129, 129}},
        {"a row of neither kind", {kStart, {400, 4, 0}, kEnd}, {129, 128, 129}},
        {"thick and thin 3u apart, dots right of the thin", {kStart, {400, 12, kThick}, {412, 4, kThin | kDots}, kEnd},
         {129, 136, 129}},
        {"thick and thin without dots", {kStart, {400, 12, kThick}, {412, 4, kThin}, kEnd}, {129, 131, 129}},
        {"thin and thick, dots left of the thin", {kStart, {400, 4, kThin | kDots}, {410, 12, kThick}, kEnd},
         {129, 137, 129}},
        {"thin and thick without dots", {kStart, {400, 4, kThin}, {410, 12, kThick}, kEnd}, {129, 132, 129}},
        {"rows 9u apart are two barlines", {kStart, {400, 4, kThin}, {436, 4, kThin}, kEnd}, {129, 129, 129, 129}},
        {"thin and thin 3u apart", {kStart, {400, 4, kThin}, {412, 4, kThin}, kEnd}, {129, 131, 129}},
        {"thin and thin 3u apart, both dotted", {kStart, {400, 4, kThin | kDots}, {412, 4, kThin | kDots}, kEnd},
         {129, 139, 129}},
        {"thin and thin 3u apart, one dotted", {kStart, {400, 4, kThin | kDots}, {412, 4, kThin}, kEnd},
         {129, 131, 129}},
        {"thin and thin 5u apart, both dotted, are double", {kStart, {400, 4, kThin | kDots}, {420, 4, kThin | kDots}, kEnd},
         {129, 131, 129}},
        {"thin and thin 7u apart are double", {kStart, {400, 4, kThin}, {428, 4, kThin}, kEnd}, {129, 131, 129}},
        {"thin, thick, thin", {kStart, {400, 4, kThin | kDots}, {410, 12, kThick}, {426, 4, kThin | kDots}, kEnd},
         {129, 140, 129}},
        {"three thin rows are double", {kStart, {400, 4, kThin}, {410, 4, kThin}, {420, 4, kThin}, kEnd},
         {129, 131, 129}},
        {"thick, thick, thin: the middle decides", {kStart, {400, 12, kThick}, {414, 12, kThick}, {428, 4, kThin}, kEnd},
         {129, 140, 129}},
        {"thick and thick", {kStart, {400, 12, kThick}, {418, 12, kThick}, kEnd}, {129, 131, 129}},
        {"thick and thick, dots right", {kStart, {400, 12, kThick}, {418, 12, kThick | kDots}, kEnd}, {129, 143, 129}},
        {"thick and thick, dots left", {kStart, {400, 12, kThick | kDots}, {418, 12, kThick}, kEnd}, {129, 144, 129}},
        {"thick and thick, dots both", {kStart, {400, 12, kThick | kDots}, {418, 12, kThick | kDots}, kEnd},
         {129, 145, 129}},
        {"a final pair ends the stave", {kStart, {400, 4, kThin}, {kXEnd - kXStart - 22, 4, kThin}, {kXEnd - kXStart - 12, 12, kThick}},
         {129, 129, 132}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPianoPage page;
        page.Fill(c.rows);
        ASSERT_EQ(page.Write(), 1);
        for (int s = 0; s < 2; ++s) {
            const std::vector<Record> records = page.Records(s);
            EXPECT_EQ(Types(records), c.types) << "stave " << s;
            // The rows now hold exactly the written barlines.
            const BarlineBlock& block = page.buffer->blocks[s];
            EXPECT_EQ(block.rows[0].right, 1) << "the first written row";
            ASSERT_EQ(block.Count() - 1, static_cast<int>(records.size()));
            for (std::size_t i = 0; i < records.size(); ++i)
                EXPECT_LE(std::abs(block.rows[i + 1].left - (kXStart + records[i].box.left)),
                          page.recognised.RecUnit())
                    << "row " << i + 1;
        }
    }
}

TEST(BarlineRecords, AFirstRowBeyond4uGetsNoStartBarline)
{
    struct Case {
        const char* name;
        int x;
        bool start;
    };
    for (const Case& c : {Case{"at the staff start", 0, true}, Case{"3u in", 12, true}, Case{"4u in", 16, false},
                          Case{"5u in", 20, false}}) {
        SCOPED_TRACE(c.name);
        CPianoPage page;
        page.Fill({{c.x, 3, kThin}, {400, 4, kThin}, kEnd});
        ASSERT_EQ(page.Write(), 1);
        const std::vector<Record> upper = page.Records(0);
        const std::vector<Record> lower = page.Records(1);
        ASSERT_EQ(upper.size(), 3u);
        ASSERT_EQ(lower.size(), 3u);
        // A start barline spans its stave and reaches up by half the
        // stave's height in the first; a barline of the body spans the
        // system.
        EXPECT_EQ(upper[0].box.top, c.start ? -20 : 0);
        EXPECT_EQ(lower[0].box.top, c.start ? -(420 - 340) : -(420 - 300));
        EXPECT_EQ(upper[0].box.bottom, c.start ? 420 - 300 : 460 - 300) << "joined to the stave below";
    }
}

// Rows line up across the system: each record's box starts where its row
// lies (the anchor is added back), at least 2u wide.
TEST(BarlineRecords, RecordsWhereTheRowsAre)
{
    CPianoPage page;
    page.Fill({kStart, {400, 4, kThin}, {1000, 12, kThick}, {1012, 4, kThin | kDots}, kEnd});
    ASSERT_EQ(page.Write(), 1);
    for (int s = 0; s < 2; ++s) {
        const std::vector<Record> records = page.Records(s);
        ASSERT_EQ(records.size(), 4u);
        const int expected[] = {0, 400, 1000};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(records[static_cast<std::size_t>(i)].box.left +
                            records[static_cast<std::size_t>(i)].anchor,
                        expected[i], 2 * page.recognised.RecUnit())
                << "record " << i << " of stave " << s;
            EXPECT_GE(records[static_cast<std::size_t>(i)].box.right -
                          records[static_cast<std::size_t>(i)].box.left,
                      2 * page.recognised.RecUnit());
        }
        EXPECT_GE(records[2].box.right - records[2].box.left, 16) << "the pair's record covers both rows";
    }
}

TEST(BarlineRecords, ALastRowJustShortOfTheStaffEndIsMovedToEndThere)
{
    for (const int shortBy : {0, 2, 4}) {
        SCOPED_TRACE("short by " + std::to_string(shortBy));
        CPianoPage page;
        page.Fill({kStart, {400, 4, kThin}, {kXEnd - kXStart - 4 - shortBy, 4, kThin}});
        ASSERT_EQ(page.Write(), 1);
        const std::vector<Record> records = page.Records(0);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records.back().box.right, kXEnd - kXStart) << "ends at the stave's end, never past it";
        EXPECT_EQ(page.buffer->blocks[0].rows[3].right, kXEnd);
    }
    CPianoPage inside;
    inside.Fill({kStart, {400, 4, kThin}, {kXEnd - kXStart - 40, 4, kThin}});
    ASSERT_EQ(inside.Write(), 1);
    EXPECT_LT(inside.Records(0).back().box.right, kXEnd - kXStart - 30) << "a row well inside the staff stays";
}

// A system narrower than an eighth of the page's height still gets its
// barlines when it is eight spacings wide (a short staff of a clef, a
// signature and a note or two lost them all); a narrower one gets none.
TEST(BarlineRecords, ShortSystemsOfEightSpacingsGetTheirBarlines)
{
    struct Case {
        const char* name;
        int width;
        std::size_t records;
    };
    // Lines 10 apart: eight spacings are 80 pixels, far less than an
    // eighth of the page's height.
    for (const Case& c : {Case{"wide", kXEnd - kXStart, 2}, Case{"eight spacings", 80, 2},
                          Case{"a hundred pixels", 100, 2}, Case{"narrower", 79, 0}}) {
        SCOPED_TRACE(c.name);
        CPianoPage page(kXStart + c.width);
        SelectSystem(page.score.context, 0, 0);
        const SRect layout = *GetSystemRect(page.score.context, 0);
        const PageFormat* format = GetEffectivePageFormat(page.score.context, 0);
        UnselectSystem(page.score.context, 0);
        ASSERT_NE(format, nullptr);
        ASSERT_EQ(layout.right - layout.left, c.width);
        if (c.width != kXEnd - kXStart) {
            ASSERT_LT(c.width, format->Height() / 8);
        }
        page.Fill({kStart, {c.width - 4, 4, kThin}});
        ASSERT_EQ(page.Write(), 1);
        EXPECT_EQ(page.Records(0).size(), c.records);
        EXPECT_EQ(page.Records(1).size(), c.records);
    }
}

// Every record is announced with its repeat answers and its stave's place,
// the measures on both sides of it refreshed, the bar map rebuilt once.
TEST(BarlineRecords, TheMidiLinkHearsOfEveryBarline)
{
    CPianoPage page;
    RecordingMidiLink& link = page.link;
    page.Fill({kStart, {300, 12, kThick}, {312, 4, kThin | kDots}, {600, 4, kThin | kDots}, {610, 12, kThick},
          {900, 4, kThin | kDots}, {910, 12, kThick}, {926, 4, kThin | kDots}, {1200, 4, kThin}, {1210, 12, kThick}});
    link.m_aRefreshedMeasures.clear();
    ASSERT_EQ(page.Write(), 1);
    EXPECT_EQ(link.m_nBarMapRebuilds, 1);
    struct Answer {
        int type;
        bool start;
        bool end;
    };
    const std::vector<Answer> answers = {{129, false, false}, {136, true, false}, {137, false, true},
                                         {140, true, true},   {132, false, false}};
    ASSERT_EQ(link.m_aEvents.size(), 2 * answers.size());
    for (int s = 0; s < 2; ++s) {
        const std::vector<Record> records = page.Records(s);
        ASSERT_EQ(records.size(), answers.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(records[i].type, answers[i].type);
            // The staves take turns at each barline.
            const VoiceEventRequest& request = link.m_aEvents[2 * i + static_cast<std::size_t>(s)].request;
            EXPECT_EQ(request.m_bRepeatStart, answers[i].start) << "type " << answers[i].type;
            EXPECT_EQ(request.m_bRepeatEnd, answers[i].end) << "type " << answers[i].type;
            EXPECT_EQ(request.m_nStave, s);
            EXPECT_EQ(request.m_nSystem, 0);
            EXPECT_EQ(request.m_nPage, 0);
        }
    }
    // Before and after every barline; the first measure of a stave starts
    // at its stave-begin record (offset 0).
    ASSERT_EQ(link.m_aRefreshedMeasures.size(), 2 * link.m_aEvents.size());
    for (std::size_t e = 0; e < link.m_aEvents.size(); ++e) {
        const int offset = link.m_aEvents[e].request.m_nRecordOffset;
        EXPECT_LT(link.m_aRefreshedMeasures[2 * e].second, offset);
        EXPECT_EQ(link.m_aRefreshedMeasures[2 * e + 1].second, offset);
    }
    EXPECT_EQ(link.m_aRefreshedMeasures[0].second, 0);
}

// Rows marked as repeat endings number them in the first stave with the
// option, and nowhere without it.
TEST(BarlineRecords, EndingsAreNumberedOnlyWithTheOption)
{
    for (const bool endings : {false, true}) {
        SCOPED_TRACE(endings ? "with the option" : "without");
        CPianoPage page;
        page.Fill({kStart, {400, 4, kThin | 0x40}, {800, 4, kThin | 0x40}, {1200, 4, kThin | 0x80}, {1600, 4, kThin}, kEnd});
        ASSERT_EQ(page.Write(endings), 1);
        std::vector<int> first;
        for (const Record& r : page.Records(0))
            first.push_back(r.ending);
        const std::vector<int> numbered = {0, 1, 2, 2 * 16, 0, 0};
        EXPECT_EQ(first, endings ? numbered : std::vector<int>(6, 0));
        for (const Record& r : page.Records(1))
            EXPECT_EQ(r.ending, 0);
    }
}

} // namespace
