// The key-signature helpers of the sign recognition: the profile helpers,
// the position table, and key signatures and key changes engraved by
// LilyPond, with the staff table and the clef's edge taken from the truth.

#include "engraved_pages.h"
#include "recognition/pages/key_signatures/key_signatures.h"
#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/signs/time_signatures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

TEST(ProfileHelpers, FindProfileValueWalksToTheValueOrStops)
{
    const std::vector<std::int16_t> p = {1, 4, 6, 5, 9, 2};
    EXPECT_EQ(FindProfileValue(p, 9, 2), 4);
    EXPECT_EQ(FindProfileValue(p, 7, 2), 4) << "9 becomes the best above 5, and 2 ends the walk";
    EXPECT_EQ(FindProfileValue(p, 8, 3), 4) << "9 > 6 and above 5";
    EXPECT_EQ(FindProfileValue(std::vector<std::int16_t>{7, 8, 2}, 9, 2), 1)
        << "2 lies below the best and below 8";
    EXPECT_EQ(FindProfileValue(std::vector<std::int16_t>{1, 2}, 9, 1), -1)
        << "the walk stops at the profile's end";
    EXPECT_EQ(FindProfileValueBackward(p, 5, 5, 1), 3) << "walking down: 2, 9 (the best), then 5";
    EXPECT_EQ(ProfileMinimum(p, 1, 4), 4);
    EXPECT_EQ(ProfileMinimum(p, 3, 3), 5);
    EXPECT_EQ(CountEmptyRows(SRect{0, 0, 5, 4}, std::vector<std::int16_t>{0, 3, 0, 1, 0}), 2);
    EXPECT_EQ(CountEmptyRows(SRect{0, 4, 5, 4}, std::vector<std::int16_t>{0}), 0);
}

TEST(ProfileHelpers, SinglePeaked)
{
    struct PeakCase {
        const char* name;
        std::vector<std::int16_t> profile;
        bool single;
    };
    const PeakCase cases[] = {
        {"rising then falling", {1, 3, 5, 4, 2}, true},
        {"constant", {3, 3, 3, 3}, true},
        {"one entry", {7}, true},
        {"falls, rises and falls again", {5, 3, 6, 2}, false},
        {"two peaks", {1, 5, 2, 5, 1}, false},
    };
    for (const PeakCase& c : cases)
        EXPECT_EQ(IsSinglePeaked(c.profile, static_cast<int>(c.profile.size())), c.single)
            << c.name;
}

TEST(KeyPositionTable, RowsByClefType)
{
    EXPECT_EQ(SharpPositions(7), SharpPositions(1));
    EXPECT_EQ(FlatPositions(8), FlatPositions(2));
    EXPECT_EQ((*SharpPositions(1))[0], 136);
    EXPECT_EQ((*FlatPositions(3))[5], 137);
    EXPECT_EQ((*SharpPositions(5))[6], 133);
    EXPECT_EQ(SharpPositions(6), nullptr);
    EXPECT_EQ(FlatPositions(9), nullptr);
    StaffBreakpoint lines{0, {100, 110, 120, 130, 140}};
    EXPECT_EQ(ExpectedPositionRow(lines, 136), 100);
    EXPECT_EQ(ExpectedPositionRow(lines, 135), 105);
    EXPECT_EQ(ExpectedPositionRow(lines, 128), 140);
    EXPECT_EQ(ExpectedPositionRow(lines, 137), 95);
    EXPECT_EQ(ExpectedPositionRow(lines, 127), 145);
}

// The searches that end before any page is read: a clef type without key
// positions, and a key change without strokes to measure.
TEST(KeySignatureSearch, AClefWithoutKeyPositionsGivesNoKey)
{
    StaffRecord staff{};
    const StaffRowSet ref{0, &staff};
    std::vector<std::int16_t> profile(64);
    const SignWorkBuffers buffers{.m_Profile = profile};
    KeySignatureBoxes record{};
    const CRecognitionPage page;
    EXPECT_EQ(FindKeySignature(page, 1, 6, 100, 200, record, ref, buffers, &TimeSignatureAt), 0);
    EXPECT_EQ(FindKeySignature(page, 0, 9, 100, 200, record, ref, buffers, nullptr), 0);
    SRect entry{40, 0, 60, 0};
    std::vector<std::int16_t> strokes = {4, 0, 0, 0};
    const SignWorkBuffers noStrokes{.m_Strokes = strokes, .m_Profile = profile};
    EXPECT_EQ(FindCancellingNaturals(page, 1, 4 | kKeySharps, entry, ref, noStrokes), 0);
    EXPECT_EQ(entry.left, 40);
    EXPECT_EQ(entry.right, 40) << "a failed search collapses the entry to its left";
}

// One staff of an engraved page: its record and clef from the truth, and
// the key the truth says LilyPond engraved after the clef.
struct EngravedStaff {
    std::string name;
    StaffRecord record{};
    int clefType = 0;
    int clefRight = 0;
    int clefBottom = 0;
    int keyCode = 0;
    std::vector<std::array<double, 4>> accidentals; // their boxes, left to right
};

std::array<double, 4> TruthBox(const nlohmann::json& box)
{
    return {box[0].get<double>(), box[1].get<double>(), box[2].get<double>(), box[3].get<double>()};
}

// The record of truth staff `index`, one breakpoint at each end, each line
// at the middle row of the three the engraver blackens; the lines must lie
// on black rows of `page`.
StaffRecord TruthStaff(const CTestPage& page, const nlohmann::json& truth, int index)
{
    const nlohmann::json& lines = truth["staves"][index]["lines"];
    StaffRecord staff{};
    staff.XStart = static_cast<int>(std::ceil(lines[0]["x1"].get<double>()));
    staff.XEnd = static_cast<int>(lines[0]["x2"].get<double>());
    staff.BreakCount = 2;
    staff.Breaks[0].x = staff.XStart;
    staff.Breaks[1].x = staff.XEnd;
    for (int k = 0; k < kStaffLineCount; ++k) {
        const int y = static_cast<int>(std::floor(lines[k]["y"].get<double>()));
        staff.Breaks[0].y[k] = staff.Breaks[1].y[k] = y;
        EXPECT_EQ(BlackInRow(page, y, staff.XStart, staff.XEnd), staff.XEnd - staff.XStart)
            << "staff " << index << " line " << k << ": the truth does not lie on the page";
    }
    staff.LineSpacing = (staff.Breaks[0].y[4] - staff.Breaks[0].y[0]) / 4;
    staff.strokeBase =
        static_cast<int>(std::lround(kStaffLineCount * lines[0]["thickness"].get<double>()));
    return staff;
}

// The sign recognition's clef type of a truth clef: treble 1, bass 2, and a
// C clef by the line it marks, alto 4 and tenor 5.
int ClefType(const nlohmann::json& clef, const StaffRecord& staff)
{
    const std::string glyph = clef["glyph"];
    if (glyph == "clefs.G")
        return 1;
    if (glyph == "clefs.F")
        return 2;
    const double middle = (clef["box"][1].get<double>() + clef["box"][3].get<double>()) / 2;
    const double step = (staff.Breaks[0].y[4] - staff.Breaks[0].y[0]) / 8.0;
    const long code = 128 + std::lround((staff.Breaks[0].y[4] - middle) / step);
    return code == 132 ? 4 : code == 134 ? 5 : 0;
}

std::vector<EngravedStaff> KeyStaves(const CTestPage& page, const nlohmann::json& truth,
                                     const std::string& pageName)
{
    static const char* const kClefNames[] = {"", "treble", "bass", "", "alto", "tenor"};
    std::vector<EngravedStaff> staves;
    for (const auto& clef : truth["clefs"]) {
        EngravedStaff staff;
        const int index = clef["staff"];
        staff.record = TruthStaff(page, truth, index);
        staff.clefType = ClefType(clef, staff.record);
        staff.clefRight = static_cast<int>(std::ceil(clef["box"][2].get<double>()));
        staff.clefBottom = static_cast<int>(std::ceil(clef["box"][3].get<double>()));
        for (const auto& key : truth["key_signatures"]) {
            if (key["staff"] != index)
                continue;
            const int sharps = key["sharps"];
            staff.keyCode = sharps > 0 ? sharps | kKeySharps : key["flats"].get<int>() | kKeyFlats;
            for (const auto& accidental : key["accidentals"])
                staff.accidentals.push_back(TruthBox(accidental["box"]));
        }
        staff.name = pageName + " staff " + std::to_string(index) + " (" +
                     kClefNames[std::clamp(staff.clefType, 0, 5)] + ")";
        staves.push_back(staff);
    }
    return staves;
}

// A key code as a reader would say it: "3 sharps", "7 flats", "no key".
std::string KeyName(int code)
{
    if (code == 0)
        return "no key";
    const std::string count = std::to_string(code & 0xFF);
    if (code == ((code & 0xFF) | kKeySharps))
        return count + " sharps";
    if (code == ((code & 0xFF) | kKeyFlats))
        return count + " flats";
    return "code " + std::to_string(code);
}

// FindKeySignature on `page` after the clef of `staff`, in `mode`, with the
// sign recognition's check of the strict walk.
int FindKeyAfterClef(const CRecognitionPage& page, int mode, int clefType, EngravedStaff& staff,
                     KeySignatureBoxes& record)
{
    std::vector<std::int16_t> profile(static_cast<std::size_t>(page.Width()));
    const SignWorkBuffers buffers{.m_Profile = profile};
    const StaffRowSet ref{0, &staff.record};
    return FindKeySignature(page, mode, clefType, staff.clefRight, staff.clefBottom, record, ref,
                            buffers, &TimeSignatureAt);
}

// Whether the middle of `box` lies inside the truth box.
bool CentredIn(const SRect& box, const std::array<double, 4>& truth)
{
    const double x = (box.left + box.right) / 2.0;
    const double y = (box.top + box.bottom) / 2.0;
    return x >= truth[0] && x <= truth[2] && y >= truth[1] && y <= truth[3];
}

// Every key of 0 to 7 sharps and flats in treble, bass, alto and tenor
// clef: the strict search after each staff's clef and the key-change
// scan's plain one give the count and kind LilyPond engraved, each box found
// standing on its accidental. The alto's fifth sharp and later ones stand
// an octave from their listed places, so the C clefs' octave retry is used.
TEST(EngravedKeySignatures, FindsEveryKeyInEveryClef)
{
    for (const char* name : {"keys-1", "keys-2", "keys-3", "keys-4", "keys-5", "keys-6"}) {
        const CTestPage page = LoadEngravedPage(name);
        const nlohmann::json truth = LoadPageTruth(name);
        CBuiltPage built(page, truth.value("dpi", 300));
        std::vector<EngravedStaff> staves = KeyStaves(page, truth, name);
        ASSERT_EQ(staves.size(), 10U) << name << " holds ten staves";
        for (EngravedStaff& staff : staves)
            for (int mode : {1, 0}) {
                SCOPED_TRACE(staff.name + (mode != 0 ? ", after the clef" : ", key change scan"));
                KeySignatureBoxes record{};
                ASSERT_EQ(
                    KeyName(FindKeyAfterClef(built.Page(), mode, staff.clefType, staff, record)),
                    KeyName(staff.keyCode));
                for (std::size_t i = 0; i < staff.accidentals.size(); ++i)
                    EXPECT_TRUE(CentredIn(record[i], staff.accidentals[i]))
                        << "accidental " << i << " found at " << record[i].left << ".."
                        << record[i].right << " x " << record[i].top << ".." << record[i].bottom;
            }
    }
}

// The seventh flat on the lower F in treble and bass clef (where LilyPond
// and the score's own drawing put it; the other key pages have it on the
// upper F) is found with the other six: it alone of those clefs' places
// retries an octave. A clef type without positions gives no key over an
// engraved one.
TEST(EngravedKeySignatures, OctaveRetryAndClefTypes)
{
    struct ClefCase {
        const char* name;
        const char* page;
        int staff;
        int clefType;
        int expected;
    };
    const ClefCase cases[] = {
        {"treble, the seventh flat on the lower F", "keys-7", 0, 1, 7 | kKeyFlats},
        {"treble as clef type 7", "keys-7", 0, 7, 7 | kKeyFlats},
        {"bass, the seventh flat on the lower F", "keys-7", 1, 2, 7 | kKeyFlats},
        {"bass as clef type 8", "keys-7", 1, 8, 7 | kKeyFlats},
        {"alto, five sharps, the fifth an octave below its listed place", "keys-4", 5, 4,
         5 | kKeySharps},
        {"three sharps searched for clef type 6", "keys-1", 3, 6, 0},
        {"three sharps searched for an unknown clef type", "keys-1", 3, 9, 0},
    };
    for (const ClefCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CTestPage page = LoadEngravedPage(c.page);
        const nlohmann::json truth = LoadPageTruth(c.page);
        CBuiltPage built(page, truth.value("dpi", 300));
        std::vector<EngravedStaff> staves = KeyStaves(page, truth, c.page);
        ASSERT_LT(c.staff, static_cast<int>(staves.size()));
        KeySignatureBoxes record{};
        EXPECT_EQ(KeyName(FindKeyAfterClef(built.Page(), 1, c.clefType, staves[c.staff], record)),
                  KeyName(c.expected));
    }
}

// The stroke list the sign recognition keeps for a staff, made from the
// pixels: each run of neighbouring columns whose longest black run near the
// staff reaches half its height, as one column item (x, width, height,
// middle y) as the measure-start scan writes list 0, when at most h/8 wide.
std::vector<std::int16_t> StrokeList(const CTestPage& page, const StaffRecord& staff)
{
    const int y1 = staff.Breaks[0].y[0];
    const int h = staff.Breaks[0].y[4] - y1;
    const int from = y1 - h / 2;
    const int to = staff.Breaks[0].y[4] + h / 2;
    struct VerticalRun {
        int top = 0;
        int bottom = 0;
    };
    const auto longest = [&](int x) {
        VerticalRun best;
        for (int y = from; y < to;) {
            int end = y;
            while (end < to && page.Black(x, end))
                ++end;
            if (end - y > best.bottom - best.top)
                best = {y, end};
            y = end + 1;
        }
        return best;
    };
    std::vector<std::int16_t> list = {0, 0, 0, 0};
    for (int x = staff.XStart; x < staff.XEnd;) {
        VerticalRun column = longest(x);
        if (2 * (column.bottom - column.top) < h) {
            ++x;
            continue;
        }
        const int left = x;
        int top = column.top, bottom = column.bottom;
        for (++x; x < staff.XEnd; ++x) {
            column = longest(x);
            if (2 * (column.bottom - column.top) < h)
                break;
            top = std::min(top, column.top);
            bottom = std::max(bottom, column.bottom);
        }
        if (8 * (x - left) <= h)
            list.insert(list.end(),
                        {static_cast<std::int16_t>(left), static_cast<std::int16_t>(x - left),
                         static_cast<std::int16_t>(bottom - top),
                         static_cast<std::int16_t>(top + (bottom - top) / 2)});
    }
    list[0] = static_cast<std::int16_t>(list.size());
    return list;
}

// The key changes to C major after the first bar: the naturals stand where
// the four sharps and the two flats stood. On copies a natural is erased:
// three of four naturals still cancel the four sharps, two of four cancel
// nothing, and naturals at places the key in effect does not use start no
// run. Wherever the scan finds naturals the entry spans them; where it
// finds no run the entry collapses between where it began and the first
// stroke. No new key follows the naturals.
TEST(EngravedKeyChanges, NaturalsCancelTheKeyInEffect)
{
    struct ChangeCase {
        const char* name;
        const char* page;
        int staff;
        int keyCode;
        int expected;
        int lastNatural; // index among the naturals left on the page; -1: no run
    };
    const ChangeCase cases[] = {
        {"four naturals cancel four sharps", "key_changes-1", 0, 4 | kKeySharps, 4, 3},
        {"the third natural erased: three of four cancel", "key_changes_one_missing-1", 0,
         4 | kKeySharps, 4, 2},
        {"the third and fourth erased: two of four cancel nothing", "key_changes_two_missing-1", 0,
         4 | kKeySharps, 0, 1},
        {"two naturals cancel two flats", "key_changes-1", 1, 2 | kKeyFlats, 2, 1},
        {"naturals at the flats' places under four sharps", "key_changes-1", 1, 4 | kKeySharps, 0,
         -1},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CTestPage page = LoadEngravedPage(c.page);
        const nlohmann::json truth = LoadPageTruth(c.page);
        CBuiltPage built(page, truth.value("dpi", 300));
        StaffRecord staff = TruthStaff(page, truth, c.staff);
        // The scan starts at the right edge of the staff's first barline.
        int x = 0;
        for (const auto& bar : truth["barlines"])
            if (x == 0 && bar["top"].get<double>() < staff.Breaks[0].y[1] &&
                bar["bottom"].get<double>() > staff.Breaks[0].y[3])
                x = static_cast<int>(
                    std::ceil(bar["x"].get<double>() + bar["width"].get<double>()));
        ASSERT_GT(x, 0);
        std::vector<std::array<double, 4>> naturals;
        for (const auto& key : truth["key_cancellations"])
            if (key["staff"] == c.staff)
                for (const auto& natural : key["accidentals"])
                    naturals.push_back(TruthBox(natural["box"]));
        ASSERT_FALSE(naturals.empty());
        std::vector<std::int16_t> strokes = StrokeList(page, staff);
        std::vector<std::int16_t> profile(static_cast<std::size_t>(page.Width()));
        const SignWorkBuffers buffers{.m_Strokes = strokes, .m_Profile = profile};
        const StaffRowSet ref{c.staff, &staff};
        SRect entry{static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x), 0};
        EXPECT_EQ(FindCancellingNaturals(built.Page(), 1, c.keyCode, entry, ref, buffers),
                  c.expected);
        if (c.lastNatural < 0) {
            EXPECT_EQ(entry.left, entry.right);
            EXPECT_GT(entry.left, x);
            EXPECT_LT(entry.left, naturals[0][0]);
            continue;
        }
        EXPECT_NEAR(entry.left, naturals[0][0], 2.0);
        EXPECT_NEAR(entry.right, naturals[static_cast<std::size_t>(c.lastNatural)][2], 2.0);
        KeySignatureBoxes record{};
        EXPECT_EQ(KeyName(FindKeySignature(built.Page(), 0, 1, entry.right, entry.bottom, record,
                                           ref, buffers, nullptr)),
                  KeyName(0));
    }
}

} // namespace
