// Curves on a staff entered as ties or slurs: the staff position code and
// the line band, then the ties and slurs of the engraved symbols pages
// (LilyPond's "c,4.( d8) e2~ | e4") over chords written into a document's
// score from the page's note heads, read back from the score against the
// page's truth; then the refusals: a curve too tall for a tie, a tie with
// no later chord, a duplicate and a slur where none is allowed; last, slurs
// too narrow to keep over two close chords.

#include "curve_stave.h"

#include "editops/selection_marks.h"
#include "recognition/symbols/tie_slur_attachment.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{

constexpr const char* kCurvePages[] = {"symbols_16-1", "symbols_20-1", "symbols_25-1"};

TEST(CurvePositions, FindLineInBandTakesTheFirstLineTheBandMeets)
{
    const int lines[5] = {100, 110, 120, 130, 140};
    struct Case {
        const char* name;
        int top;
        int bottom;
        int tolerance;
        int line;
    };
    for (const Case& c : {Case{"on the top line", 100, 101, 0, 0}, Case{"on the middle line", 120, 121, 0, 2},
                          Case{"in a space", 105, 106, 2, -1}, Case{"within the tolerance", 107, 108, 3, 1},
                          Case{"far above", 80, 90, 3, -1}, Case{"just above, within the tolerance", 96, 98, 3, 0},
                          Case{"far below", 150, 160, 3, -1}, Case{"across two lines", 108, 125, 0, 1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindLineInBand(lines, c.top, c.bottom, c.tolerance), c.line);
    }
}

TEST(CurvePositions, StaffPositionCodesCountHalfSpacesFromTheBottomLine)
{
    CEngravedStaves page("symbols_20-1");
    const StaffRecord& staff = page.Staff(0);
    StaffBreakpoint lines{};
    lines.x = (staff.XStart + staff.XEnd) / 2;
    GetStaffLinesAt(lines, staff);
    const int half = (lines.y[4] - lines.y[0] + 4) >> 3;
    for (int line = 0; line < kStaffLineCount; ++line) {
        int height = 0;
        EXPECT_EQ(GetStaffPositionCode(lines.x, lines.y[line], height, page.Page(), 0), 136 - 2 * line);
        EXPECT_EQ(height, lines.y[4] - lines.y[0]);
    }
    int height = 0;
    EXPECT_EQ(GetStaffPositionCode(lines.x, lines.y[4] + 3 * half, height, page.Page(), 0), 125)
        << "three half spaces below the bottom line";
    EXPECT_EQ(GetStaffPositionCode(lines.x, lines.y[0] - 4 * half, height, page.Page(), 0), 140)
        << "two ledger lines above";
}

// Every tie and slur of the engraved symbols pages, attached over the
// page's chords, read back from the score: the tie's notes carry its bits
// and one "tieb" and "tie-" pair; each slur one "slur" and "slu-" pair.
TEST(TieSlurAttachment, EngravedTiesAndSlursAreReadBackFromTheScore)
{
    int ties = 0;
    int tiesFound = 0;
    int slurs = 0;
    int slursFound = 0;
    for (const char* name : kCurvePages) {
        SCOPED_TRACE(name);
        const int count = CEngravedStaves(name).StaffCount();
        for (int s = 0; s < count; ++s) {
            CurveStave stave(name, s);
            std::vector<std::int16_t> even(500, 0);
            std::vector<std::int16_t> odd(500, 0);
            even[0] = odd[0] = kRectListHeader;
            const CurveLists lists{even, odd};
            for (const char* kind : {"Tie", "Slur"}) {
                for (const TruthSymbol& curve : stave.Curves(kind)) {
                    const SRect box = curve.Rounded();
                    int bend = 0;
                    const SRect ends = stave.Ends(box, bend);
                    int symbol = 0;
                    const int made = AttachTieOrSlur(box, ends, bend, stave.Score(), stave.Context(), stave.Page(), lists, s, true,
                                                     symbol);
                    const bool tie = std::string(kind) == "Tie";
                    (tie ? ties : slurs) += 1;
                    EXPECT_EQ(made, 1) << kind << " at " << box.left << "," << box.top;
                    EXPECT_EQ(symbol, tie ? kTieSymbolId : kSlurSymbolId) << kind << " at " << box.left;
                    EXPECT_FALSE(stave.AnySelected());
                }
            }
            tiesFound += static_cast<int>(std::min(stave.Records("tieb").size(), stave.Records("tie-").size()));
            slursFound += static_cast<int>(std::min(stave.Records("slur").size(), stave.Records("slu-").size()));
            int starts = 0;
            int endsOfTies = 0;
            for (std::uint8_t* note : stave.Records("not~")) {
                starts += (NoteView(note).m_bTies & 0xF0) != 0 ? 1 : 0;
                endsOfTies += (NoteView(note).m_bTies & 0x0F) != 0 ? 1 : 0;
            }
            EXPECT_EQ(starts, static_cast<int>(stave.Curves("Tie").size()));
            EXPECT_EQ(endsOfTies, static_cast<int>(stave.Curves("Tie").size()));
        }
    }
    ASSERT_GT(ties, 0);
    ASSERT_GT(slurs, 0);
    std::printf("ties %d of %d, slurs %d of %d\n", tiesFound, ties, slursFound, slurs);
    EXPECT_GE(double(tiesFound) / ties, 0.95);
    EXPECT_GE(double(slursFound) / slurs, 0.9);
    EXPECT_LE(tiesFound, ties);
    EXPECT_LE(slursFound, slurs);
}

// The curves of staff 3 of the 20-pixel page changed into the refusals:
// MatchTieNotes' answer, AttachTieOrSlur's result and symbol id, and what
// the stave holds afterwards.
TEST(TieSlurAttachment, RefusedCurvesLeaveTheScoreAsItWas)
{
    constexpr int kStaff = 3;
    struct Case {
        const char* name;
        const char* kind;
        bool onlyFirstChords; // chords up to the curve's left end only
        bool listed;          // the curve already in the other parity's list
        bool slurAllowed;
        int match;
        int made;
        int symbol;
        int tieRecords;
        int slurRecords;
    };
    const Case cases[] = {
        {"a tie taller than half the staff is a slur", "Tie", false, false, true, kCurveIsSlur, 1, kSlurSymbolId, 0,
         1},
        {"a tie with no later chord leaves its note, refused without a next system", "Tie", true, false, true,
         kCurveIsTie, 0, kSlurSymbolId, 0, 0},
        {"a slur the finder's list holds is a duplicate", "Slur", false, true, true, kCurveIsSlur, 0, kSlurSymbolId,
         0, 0},
        {"a slur where slurs are not allowed", "Slur", false, false, false, kCurveIsSlur, 0, kSlurSymbolId, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TruthSymbol> truth = CurveStave("symbols_20-1", kStaff).Curves(c.kind);
        ASSERT_EQ(truth.size(), 1u);
        CurveStave stave("symbols_20-1", kStaff, c.onlyFirstChords ? truth[0].left : 1e9);
        SRect box = truth[0].Rounded();
        int bend = 0;
        const SRect ends = stave.Ends(box, bend);
        const int hs = stave.Height();
        if (std::string(c.name).find("taller") != std::string::npos)
            box.top = static_cast<std::int16_t>(box.bottom - hs / 2 - 1);
        std::vector<std::int16_t> even(500, 0);
        std::vector<std::int16_t> odd(500, 0);
        even[0] = odd[0] = kRectListHeader;
        if (c.listed) {
            std::vector<std::int16_t>& other = kStaff % 2 == 0 ? odd : even;
            other[0] = kRectListHeader + kRectListItem;
            other[4] = static_cast<std::int16_t>(box.left - hs / 2);
            other[5] = box.top;
            other[6] = static_cast<std::int16_t>(box.right + hs / 4);
            other[7] = box.bottom;
        }
        int first = 0;
        int second = 0;
        EXPECT_EQ(MatchTieNotes(box, ends, stave.Context(), stave.Page(), first, second, kStaff), c.match);
        if (c.match == kCurveIsTie) {
            EXPECT_GE(first, 0);
            EXPECT_EQ(second, -1);
        }
        int symbol = 0;
        EXPECT_EQ(AttachTieOrSlur(box, ends, bend, stave.Score(), stave.Context(), stave.Page(), CurveLists{even, odd}, kStaff,
                                  c.slurAllowed, symbol),
                  c.made);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(static_cast<int>(stave.Records("tieb").size()), c.tieRecords);
        EXPECT_EQ(static_cast<int>(stave.Records("slur").size()), c.slurRecords);
        EXPECT_EQ(static_cast<int>(stave.Records("slu-").size()), c.slurRecords);
        for (std::uint8_t* note : stave.Records("not~"))
            EXPECT_EQ(NoteView(note).m_bTies, 0);
        EXPECT_FALSE(stave.AnySelected());
    }
}

} // namespace

namespace
{

// A curve over the first two neighbouring chords of chords_20-1's first
// staff that lie less than half a staff height apart (its 16th and 32nd):
// cut to a width in 1/16 of the staff height, taller than half the staff
// so that it is a slur, arched so that no unbeamed stem claims it, and
// starting an eighth of the staff height right of the first chord so that
// the probe meets both chords. A slur narrower than a quarter of the staff
// height is not kept: an eighth or less is never inserted, and a wider one
// is inserted, not laid out and taken out again; at 5/16 it stays.
TEST(TieSlurAttachment, ASlurNarrowerThanAQuarterOfTheStaffIsNotKept)
{
    struct Case {
        int sixteenths;
        int made;
    };
    for (const Case& c : {Case{2, 0}, Case{3, 0}, Case{5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.sixteenths << "/16 of the staff wide");
        CurveStave stave("chords_20-1", 0);
        const int hs = stave.Height();
        const int origin = GetStaveRect(stave.Context(), 0)->left;
        const int top = GetStaveRect(stave.Context(), 0)->top;
        const std::vector<std::uint8_t*> chords = stave.Records("vrte");
        int left = -1;
        for (std::size_t i = 0; i + 1 < chords.size() && left < 0; ++i) {
            const SRect& a = reinterpret_cast<const VovObject*>(chords[i])->m_rcBox;
            const SRect& b = reinterpret_cast<const VovObject*>(chords[i + 1])->m_rcBox;
            if (b.left - a.right < hs / 2)
                left = a.right + origin + hs / 8;
        }
        ASSERT_GE(left, 0);
        const auto at = [](int v) { return static_cast<std::int16_t>(v); };
        const SRect box{at(left), at(top - hs), at(left + c.sixteenths * hs / 16), at(top - hs / 4)};
        const SRect ends{box.left, box.bottom, box.right, box.bottom};
        std::vector<std::int16_t> even(500, 0);
        std::vector<std::int16_t> odd(500, 0);
        even[0] = odd[0] = kRectListHeader;
        int symbol = 0;
        EXPECT_EQ(AttachTieOrSlur(box, ends, 1, stave.Score(), stave.Context(), stave.Page(), CurveLists{even, odd}, 0, true, symbol),
                  c.made);
        EXPECT_EQ(symbol, kSlurSymbolId);
        EXPECT_EQ(static_cast<int>(stave.Records("slur").size()), c.made);
        EXPECT_EQ(static_cast<int>(stave.Records("slu-").size()), c.made);
        EXPECT_FALSE(stave.AnySelected());
    }
}

} // namespace
