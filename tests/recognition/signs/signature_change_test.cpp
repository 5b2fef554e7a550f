// The key and time changes at barlines: the decision of
// RecognizeSignatureChange as a table over scripted key searches, then the
// changes engraved by LilyPond, list 0 filled by the measure-start scan as
// the sign recognition fills it.

#include "recognition/localizers/localizer.h"
#include "recognition/pages/key_signatures/key_signatures.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_search.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"
#include "recognition/signs/signature_change.h"
#include "recognition/signs/time_signatures.h"
#include "sign_pages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace
{

constexpr int kNone = -100; // the second search is not expected
// Engraved changes read as engraved (the key-change walk asks no check of
// its boxes): all 8, among them two flats cancelled to C, whose naturals
// stand a unit apart: the measure-start scan keeps the first natural's
// second stroke and the second natural's first stroke two boxes of list 0.
constexpr int kChangesRight = 8;

struct DecisionCase {
    const char* name;
    int carried;
    int found;
    int naturals;
    int second; // what the scripted second search answers
    bool taken;
    int keyCode;
    bool secondAsked;
};

TEST(KeyChangeDecision, DecidesAsTheSearchesFound)
{
    const DecisionCase cases[] = {
        {"2 sharps to 3 flats with naturals", 2 | kKeySharps, 3 | kKeyFlats, 2, kNone, true,
         3 | kKeyFlats, false},
        {"naturals alone cancel 3 sharps", 3 | kKeySharps, 0, 3, kNone, true, -3, false},
        {"two naturals do not cancel 3 sharps alone", 3 | kKeySharps, 0, 2, kNone, false, 0, false},
        {"4 sharps to 2 with naturals first", 4 | kKeySharps, 2 | kKeySharps, 2, kNone, true,
         2 | kKeySharps, false},
        {"4 sharps to 2, naturals after the key", 4 | kKeySharps, 2 | kKeySharps, 0, 2, true,
         2 | kKeySharps, true},
        {"4 sharps to 2 with no naturals anywhere", 4 | kKeySharps, 2 | kKeySharps, 0, 0, false, 0,
         true},
        {"more sharps of the same kind", 2 | kKeySharps, 3 | kKeySharps, 0, kNone, true,
         3 | kKeySharps, false},
        {"the same key again", 2 | kKeySharps, 2 | kKeySharps, 0, kNone, false, 0, false},
        {"flats after sharps without naturals", 2 | kKeySharps, 1 | kKeyFlats, 0, kNone, false, 0,
         false},
        {"a key after none", 0, 2 | kKeyFlats, 0, kNone, true, 2 | kKeyFlats, false},
        {"more naturals than the key has", 2 | kKeySharps, 0, 3, kNone, false, 0, false},
        {"nothing at the barline", 3 | kKeyFlats, 0, 0, kNone, false, 0, false},
    };
    for (const DecisionCase& c : cases) {
        bool asked = false;
        const KeyChangeDecision d = DecideKeyChange(c.carried, c.found, c.naturals, [&] {
            asked = true;
            return c.second;
        });
        EXPECT_EQ(d.taken, c.taken) << c.name;
        EXPECT_EQ(d.keyCode, c.keyCode) << c.name;
        EXPECT_EQ(asked, c.secondAsked) << c.name;
    }
}

struct EngravedChange {
    const char* page;
    int staff;
    int carried; // the key at the staff's start
    int keyCode; // as engraved after the first barline
    int timeCode;
};

// Each change read at the staff's first barline: the key codes from the
// truth's KeySignature and KeyCancellation entries (with the erased
// naturals, as they now stand), the time codes from its TimeSignature
// entries.
const EngravedChange kChanges[] = {
    {"key_changes-1", 0, 4 | kKeySharps, -4, 0},
    {"key_changes-1", 1, 2 | kKeyFlats, -2, 0},
    // Three of four naturals still cancel four sharps; two of four do not.
    {"key_changes_one_missing-1", 0, 4 | kKeySharps, -4, 0},
    {"key_changes_two_missing-1", 0, 4 | kKeySharps, 0, 0},
    {"key_time_changes-1", 0, 2 | kKeySharps, 3 | kKeyFlats, 0},
    {"key_time_changes-1", 1, 4 | kKeySharps, 2 | kKeySharps, 0},
    {"key_time_changes-1", 2, 3 | kKeySharps, -3, 0},
    {"key_time_changes-1", 3, 1 | kKeySharps, 1 | kKeyFlats, 4 << 8 | 4},
};

TEST(EngravedSignatureChanges, ReadAsEngravedAsMeasured)
{
    int right = 0;
    std::string misses;
    for (const EngravedChange& c : kChanges) {
        CSignPage page(c.page);
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        const StaffRowSet rows = page.Rows(c.staff);
        StaffLineSample samples[2];
        MeasureBands bands{};
        ASSERT_EQ(GetMeasureBands(page.Page(), 2, rows, samples, bands, page.Bars(c.staff)), 1);
        ASSERT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 1);
        CLocalizer localizer;
        SignatureRects rects{};
        BarlineSigns signs{c.staff, page.Bars(c.staff).rows[1].right, kClefTreble, c.carried};
        RecognizeSignatureChange(page.Page(), localizer, signs, rects, rows, lists.Buffers());
        const bool ok = signs.keyCode == c.keyCode && signs.timeCode == c.timeCode;
        right += ok ? 1 : 0;
        if (!ok)
            misses += std::string("\n  ") + c.page + " staff " + std::to_string(c.staff) +
                      ": key " + std::to_string(c.keyCode) + " read " +
                      std::to_string(signs.keyCode) + ", time " + std::to_string(c.timeCode) +
                      " read " + std::to_string(signs.timeCode);
        EXPECT_TRUE(lists.GuardsHold()) << c.page;
    }
    std::printf("signature changes: %d of %d read as engraved%s\n", right,
                static_cast<int>(std::size(kChanges)), misses.c_str());
    EXPECT_GE(right, kChangesRight);
}

} // namespace

namespace
{

// A natural on the note right after a barline (systems-1, staff 2: B
// natural after the repeat barline, in F major) stands where the key's one
// flat stood, but the head right of it makes it the note's own: no key
// change, and no cancellation handed to the localizer.
TEST(EngravedSignatureChanges, ANotesNaturalAfterABarlineCancelsNoKey)
{
    CSignPage page("systems-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    constexpr int kStaff = 2;
    constexpr int kNaturalLeft = 1300; // the natural's left edge, in pixels
    const StaffRowSet rows = page.Rows(kStaff);
    const BarlineBlock& bars = page.Bars(kStaff);
    int row = 1;
    while (row + 1 < bars.Count() && bars.rows[row + 1].right < kNaturalLeft)
        ++row;
    ASSERT_LT(bars.rows[row].right, kNaturalLeft);
    StaffLineSample samples[2];
    MeasureBands bands{};
    ASSERT_EQ(GetMeasureBands(page.Page(), row + 1, rows, samples, bands, bars), 1);
    ASSERT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 1);
    CLocalizer localizer;
    SignatureRects rects{};
    BarlineSigns signs{kStaff, bars.rows[row].right, kClefTreble, 1 | kKeyFlats};
    RecognizeSignatureChange(page.Page(), localizer, signs, rects, rows, lists.Buffers());
    EXPECT_EQ(signs.keyCode, 0);
    EXPECT_EQ(localizer.KeySignatures().GetCount(), 0);
}

} // namespace

namespace
{

// A key change with naturals (key_time_changes-1, staff 1: four sharps to
// two) goes to the localizer standing where its naturals begin, as the
// score prints it, not at its first sharp.
TEST(EngravedSignatureChanges, AChangeStandsWhereItsNaturalsBegin)
{
    constexpr int kStaff = 1;
    CSignPage page("key_time_changes-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const StaffRowSet rows = page.Rows(kStaff);
    StaffLineSample samples[2];
    MeasureBands bands{};
    ASSERT_EQ(GetMeasureBands(page.Page(), 2, rows, samples, bands, page.Bars(kStaff)), 1);
    ASSERT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 1);
    CLocalizer localizer;
    SignatureRects rects{};
    BarlineSigns signs{kStaff, page.Bars(kStaff).rows[1].right, kClefTreble, 4 | kKeySharps};
    RecognizeSignatureChange(page.Page(), localizer, signs, rects, rows, lists.Buffers());
    ASSERT_EQ(signs.keyCode, 2 | kKeySharps);
    double naturalsLeft = 0;
    for (const auto& cancellation : page.Truth()["key_cancellations"])
        if (cancellation["staff"].get<int>() == kStaff)
            naturalsLeft = cancellation["accidentals"][0]["box"][0].get<double>();
    ASSERT_GT(naturalsLeft, 0);
    ASSERT_EQ(localizer.KeySignatures().GetCount(), 1);
    EXPECT_NEAR(localizer.KeySignatures().Get(0).m_rc.left, naturalsLeft, 3.0);
}

} // namespace

namespace
{

// Ink over the barline above the staff (a volta's number, a text) stands
// in list 0 before the naturals that cancel the key: key_changes-1, staff
// 0 (four sharps to C), with a box two spaces above the top line put
// between the barline and the first natural. The naturals still cancel the
// four sharps; a box as far below the staff is passed over the same way.
TEST(EngravedSignatureChanges, InkClearOfTheStaffIsNoNaturalsStroke)
{
    constexpr int kStaff = 0;
    for (const int side : {-1, 1}) {
        CSignPage page("key_changes-1");
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        const StaffRowSet rows = page.Rows(kStaff);
        StaffLineSample samples[2];
        MeasureBands bands{};
        ASSERT_EQ(GetMeasureBands(page.Page(), 2, rows, samples, bands, page.Bars(kStaff)), 1);
        ASSERT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 1);
        const StaffBreakpoint& lines = rows.m_pStaff->Breaks[0];
        const int space = lines.y[1] - lines.y[0];
        const int barline = page.Bars(kStaff).rows[1].right;
        // The list's items after the barline move up by one, the clear box
        // (a narrow stroke a space high) taking the first place after it.
        RectList list(lists.Buffers().m_Strokes);
        int at = kRectListHeader;
        while (at < list.End() && list.At(at)[0] <= barline)
            at += kRectListItem;
        ASSERT_LT(at, list.End());
        const int middle = side < 0 ? lines.y[0] - 2 * space : lines.y[4] + 2 * space;
        const std::int16_t clear[kRectListItem] = {static_cast<std::int16_t>(barline + 4), 4,
                                                   static_cast<std::int16_t>(space),
                                                   static_cast<std::int16_t>(middle)};
        const int end = list.End();
        ASSERT_TRUE(list.Append(0, 0, 0, 0));
        std::copy_backward(list.At(at), list.At(end), list.At(end + kRectListItem));
        std::copy(clear, clear + kRectListItem, list.At(at));
        CLocalizer localizer;
        SignatureRects rects{};
        BarlineSigns signs{kStaff, barline, kClefTreble, 4 | kKeySharps};
        RecognizeSignatureChange(page.Page(), localizer, signs, rects, rows, lists.Buffers());
        EXPECT_EQ(signs.keyCode, -4) << (side < 0 ? "above" : "below");
        EXPECT_TRUE(lists.GuardsHold());
    }
}

} // namespace
