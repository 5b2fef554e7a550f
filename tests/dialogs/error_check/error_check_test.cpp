// The Error Check over real score documents: one measure judged against its
// time signature (a table of measures), the walk that stops, ignores and
// resumes, a stored position beyond the score, the highlight, the reset, and
// a document closed under the check.

#include "error_check_scores.h"

#include "dialogs/error_check/error_check.h"
#include "dialogs/error_check/error_check_strings.h"
#include "store/object_stream.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

struct Checked {
    CheckedScore score;
    TestErrorCheckHost host;
    CErrorCheck check{host};

    Checked()
    {
        host.m_aOpen = {&score.Doc()};
        host.m_pActive = &score.Doc();
        check.SetDocument(&score.Doc());
    }
};

constexpr CheckStem kQuarter{};

} // namespace

TEST(ErrorCheckMeasure, VoicesAgainstTheTimeSignature)
{
    struct Case {
        const char* name;
        int numerator, denominator;
        std::vector<std::vector<CheckStem>> chords;
        bool grace; // the last chord is a grace chord
        int messageId; // 0: the measure is correct
        const char* voices;
    };
    const CheckStem half{0, 3};
    const CheckStem dottedHalf{0, 3, 1};
    const CheckStem tripletEighth{0, 5, 0, false, 3, 2};
    const Case cases[] = {
        {"3/4 with three quarters", 3, 4, {{kQuarter}, {kQuarter}, {kQuarter}}, false, 0, ""},
        {"3/4 with four quarters exceeds", 3, 4, {{kQuarter}, {kQuarter}, {kQuarter}, {kQuarter}}, false,
         IDS_ERROR_CHECK_EXCEED, "1"},
        {"voice 0 exceeds, voice 1 incomplete: only the excess", 2, 4,
         {{kQuarter}, {kQuarter}, {kQuarter}, {CheckStem{1}}}, false, IDS_ERROR_CHECK_EXCEED, "1"},
        {"voices 0 and 2 exceed", 1, 4, {{kQuarter}, {kQuarter}, {CheckStem{2}}, {CheckStem{2}}}, false,
         IDS_ERROR_CHECK_EXCEED, "1, 3"},
        {"voice 3 alone is incomplete", 4, 4, {{CheckStem{3}}, {CheckStem{3}}}, false,
         IDS_ERROR_CHECK_INCOMPLETE, "4"},
        {"a multi-measure rest is never wrong", 4, 4,
         {{CheckStem{0, 0x84, 0, true}}, {kQuarter}}, false, 0, ""},
        {"a whole rest fills 3/4", 3, 4, {{CheckStem{0, 2, 0, true}}}, false, 0, ""},
        {"a whole note overfills 3/4", 3, 4, {{CheckStem{0, 2}}}, false, IDS_ERROR_CHECK_EXCEED, "1"},
        {"dotted half and quarter fill 4/4", 4, 4, {{dottedHalf}, {kQuarter}}, false, 0, ""},
        {"three triplet eighths and a quarter fill 2/4", 2, 4,
         {{tripletEighth}, {tripletEighth}, {tripletEighth}, {kQuarter}}, false, 0, ""},
        {"a grace chord counts nothing", 2, 4, {{kQuarter}, {kQuarter}, {kQuarter}}, true, 0, ""},
        {"denominator 0 is read as 4", 3, 0, {{kQuarter}, {kQuarter}, {kQuarter}}, false, 0, ""},
        {"denominator 0 as 4 still finds the excess", 3, 0,
         {{kQuarter}, {kQuarter}, {kQuarter}, {kQuarter}}, false, IDS_ERROR_CHECK_EXCEED, "1"},
        {"cut time holds two halves", 0, 2, {{half}, {half}}, false, 0, ""},
        {"common time holds four quarters", 0, 4, {{kQuarter}, {kQuarter}, {half}}, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked checked;
        checked.score.TimeSignature(c.numerator, c.denominator);
        for (std::size_t n = 0; n < c.chords.size(); ++n)
            checked.score.Chord(c.chords[n], c.grace && n + 1 == c.chords.size());
        checked.score.Barline(2);
        const int result = checked.check.RunCheck();
        EXPECT_EQ(result, c.messageId == 0 ? 1 : 0);
        EXPECT_EQ(checked.check.Report().messageId, c.messageId);
        EXPECT_EQ(checked.check.Report().voices, c.voices);
    }
}

TEST(ErrorCheckWalk, ACleanScoreRunsToItsEnd)
{
    Checked checked;
    checked.score.TimeSignature(3, 4);
    checked.score.Quarters(3);
    checked.score.Barline(2);
    checked.score.Quarters(3);
    EXPECT_EQ(checked.check.RunCheck(), 1);
    EXPECT_EQ(checked.check.Report().messageId, 0);
    EXPECT_EQ(checked.score.Position().m_bHighlight, 0);
}

// Measure 1 is right, 2 has four quarters in 3/4, 3 is right, 4 has two:
// the check stops at 2, Ignore goes on to 4, Ignore again ends the check.
TEST(ErrorCheckWalk, StopsAtEachFaultAndIgnoreGoesOn)
{
    Checked checked;
    checked.score.TimeSignature(3, 4);
    checked.score.Quarters(3);
    checked.score.Barline(2);
    checked.score.Quarters(4);
    checked.score.Barline(3);
    checked.score.Quarters(3);
    checked.score.Barline(4);
    checked.score.Quarters(2);
    ASSERT_EQ(checked.check.RunCheck(), 0);
    EXPECT_EQ(checked.check.Report().measure, "2");
    EXPECT_EQ(checked.check.Report().part, "1");
    EXPECT_EQ(checked.check.Report().scorePart, "1");
    EXPECT_EQ(checked.check.Report().messageId, IDS_ERROR_CHECK_EXCEED);
    EXPECT_EQ(checked.check.Button(), ErrorCheckButton::Ignore);
    EXPECT_EQ(checked.score.Position().m_nMeasure, 2);
    EXPECT_EQ(checked.score.Position().m_bHighlight, 1);
    EXPECT_EQ(checked.host.m_nShown, 1);

    ASSERT_EQ(checked.check.PressButton(), 0);
    EXPECT_EQ(checked.check.Report().measure, "4") << "opened by the barline of measure 4";
    EXPECT_EQ(checked.check.Report().messageId, IDS_ERROR_CHECK_INCOMPLETE);
    EXPECT_EQ(checked.check.PressButton(), 1);
}

// A measure without an opening barline takes its number from the barline
// that closes it, which holds the next measure's number, negated at the
// end of a system.
TEST(ErrorCheckWalk, AMeasureClosedByABarlineIsTheOneBeforeItsNumber)
{
    struct Row {
        const char* name;
        int closing;
        const char* measure;
    };
    const Row rows[] = {
        {"a barline inside the system", 2, "1"},
        {"the system's last barline", -2, "1"},
        {"the last barline of a later system", -5, "4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Checked checked;
        checked.score.TimeSignature(3, 4);
        checked.score.Quarters(4);
        checked.score.Barline(row.closing);
        ASSERT_EQ(checked.check.RunCheck(), 0);
        EXPECT_EQ(checked.check.Report().measure, row.measure);
    }
}

// After leaving the window the user comes back to Resume, which checks the
// same measure again: once corrected, the check goes past it.
TEST(ErrorCheckWalk, ResumeChecksTheSameMeasureAgain)
{
    Checked checked;
    const int sign = checked.score.TimeSignature(2, 4);
    checked.score.Quarters(3);
    checked.score.Barline(2);
    ASSERT_EQ(checked.check.RunCheck(), 0);
    EXPECT_EQ(checked.check.Report().measure, "1") << "closed by the barline of measure 2";
    checked.check.Deactivate();
    EXPECT_EQ(checked.check.Document(), nullptr);
    EXPECT_EQ(checked.check.Button(), ErrorCheckButton::Resume);
    checked.check.Activate();
    EXPECT_EQ(checked.host.m_nModesLeft, 1);
    ASSERT_EQ(checked.check.PressButton(), 0) << "still faulty";
    EXPECT_EQ(checked.score.Position().m_nMeasure, 1);

    ASSERT_TRUE(checked.score.SelectStave(0));
    checked.score.SetTimeSignature(sign, 3, 4); // the user corrects the signature
    checked.check.Deactivate();
    checked.check.Activate();
    EXPECT_EQ(checked.check.PressButton(), 1);
}

// Each stave of a system starts from the signature in force at the
// system's start; a new check begins from the signature of the systems
// before its stored position.
TEST(ErrorCheckWalk, TheTimeSignatureCarriesIntoLaterSystems)
{
    Checked checked;
    checked.score.TimeSignature(3, 4);
    checked.score.Quarters(3);
    ASSERT_TRUE(checked.score.SelectStave(1));
    checked.score.Quarters(4);
    ASSERT_EQ(checked.check.RunCheck(), 0) << "four quarters in the 3/4 carried on";
    EXPECT_EQ(checked.score.Position().m_nSystem, 1);

    checked.check.Deactivate();
    checked.check.Activate();
    ASSERT_EQ(checked.check.PressButton(), 0) << "a new walk starts from 3/4 again";
}

TEST(ErrorCheckWalk, APositionBeyondTheScoreEndsAtOnce)
{
    Checked checked;
    checked.score.TimeSignature(3, 4);
    checked.score.Quarters(4);
    checked.score.Position().m_nPage = 99;
    EXPECT_EQ(checked.check.RunCheck(), 1);
    EXPECT_EQ(checked.check.Report().messageId, 0);
}

TEST(ErrorCheckWalk, TheHighlightLiesInTheStaveBandUntilTheReset)
{
    Checked checked;
    checked.score.TimeSignature(2, 4);
    checked.score.Quarters(3);
    checked.score.Barline(2);
    ASSERT_EQ(checked.check.RunCheck(), 0);
    const ErrorCheckPosition& at = checked.score.Position();
    ASSERT_EQ(at.m_bHighlight, 1);
    SRect staff{};
    SRect band{};
    int barlineX = -1;
    {
        CScore& score = checked.score.Score();
        ResetCursor(score.GetContext(), 2);
        ASSERT_TRUE(score.SelectScorePart(2, 0) && score.SelectPage(2, 0) && score.SelectSystem(2, 0) &&
                    score.SelectStave(2, 0));
        ASSERT_TRUE(score.GetStaffBand(2, staff, band));
        ScoreContext* context = score.GetContext();
        for (const std::uint8_t* record = FirstObject(context, 2); record != nullptr;
             record = NextObject(context, 2))
            if (GetObjectType(record) == OT_BARL)
                barlineX = GetObjectXAt(context, 2, GetObjectOffset(context, 2));
        ResetCursor(score.GetContext(), 2);
    }
    EXPECT_EQ(at.m_rcHighlight.top, band.top);
    EXPECT_EQ(at.m_rcHighlight.bottom, band.bottom);
    EXPECT_GE(at.m_rcHighlight.left, band.left);
    // Records keep their x from the stave's left edge, which lies right of
    // the page's.
    ASSERT_GT(staff.left, 0);
    EXPECT_EQ(at.m_rcHighlight.right, staff.left + barlineX) << "up to the closing barline";
    EXPECT_LT(at.m_rcHighlight.left, at.m_rcHighlight.right);

    ResetErrorCheckPositions(checked.host);
    EXPECT_EQ(at.m_bHighlight, 0);
    EXPECT_EQ(at.m_nMeasure, 1);
    EXPECT_EQ(checked.host.m_nRedraws, 1);
}

// A document closed while the window stands over it is forgotten at once:
// the button is disabled and nothing reaches the closed score.
TEST(ErrorCheckWindowState, AClosedDocumentIsForgotten)
{
    Checked checked;
    checked.score.TimeSignature(2, 4);
    checked.score.Quarters(3);
    ASSERT_EQ(checked.check.RunCheck(), 0);
    checked.host.m_aOpen.clear();
    checked.host.m_pActive = nullptr;
    EXPECT_EQ(checked.check.Document(), nullptr);
    EXPECT_EQ(checked.check.Button(), ErrorCheckButton::Disabled);
    EXPECT_EQ(checked.check.PressButton(), -1);
    checked.check.Activate();
    EXPECT_EQ(checked.check.Button(), ErrorCheckButton::Disabled) << "no score document active";
    checked.check.Deactivate();
    EXPECT_EQ(checked.check.Button(), ErrorCheckButton::Disabled);
}
