// Lyrics drawn under a staff row: syllables centred on their chords or
// left-aligned, the hyphens, extenders and melisma dashes between them, the
// end of the row, the played syllable and the one being typed; their places
// are computed here from the chords' boxes and the lyric font's own text
// extents.

#include "staff_drawing_fixture.h"

#include "store/text_cursor.h"

#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/records/chord_records.h"
#include "view/scaled_font.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// The first verse line of a staff that is the last of its system: 20 below
// its bottom.
constexpr int kFirstLine = kStaffTop + kStaffHeight + 20;

// A chord at x (stave units, 40 wide) with a lyric of the verse lines, each
// {text, style byte}.
int lyricChord(StaffDrawing& d, int x, const std::vector<std::pair<std::string, int>>& lines)
{
    StaveWriter writer = d.Writer();
    const int chord = writer.Chord(x, {StemPlan{}});
    auto* record = reinterpret_cast<VovObject*>(writer.At(chord));
    record->m_rcBox.right = static_cast<std::int16_t>(x + 40);
    if (lines.empty())
        return chord;
    CFormattedText text;
    for (std::size_t n = 0; n < lines.size(); ++n)
        text.SetLine(static_cast<int>(n), lines[n].first.c_str(), lines[n].second);
    CChordCursor cursor(&d.score, 1, chord);
    EXPECT_GT(cursor.SetLyric(text.GetText().c_str()), 0);
    return chord;
}

// The lyric font selected into a context like the drawing's, to measure
// the syllables with.
struct LyricFont {
    explicit LyricFont(StaffDrawing& d)
    {
        const LogFont description = MakeScaledFont(d.score.m_TextStyles.GetAt(0)->m_Font,
                                                   d.store.context, 1, *d.dc, nullptr);
        EXPECT_TRUE(font.CreateFontIndirect(description));
        measure = CPainterDC::CreateImageDC(10, 10, d.dc->GetDeviceCaps(LOGPIXELSY));
        measure->SelectObject(&font);
    }
    int Width(std::string_view text) const { return measure->GetTextExtent(text).cx; }
    int Height() const { return measure->GetTextExtent(" ").cy; }
    // Lyric lines are drawn with a pen as thick as the font's full stop,
    // whose square ends reach half its width past the line's ends.
    int PenReach() const
    {
        platform::GlyphMetrics dot{};
        measure->GetGlyphMetrics('.', dot);
        return std::max(dot.m_nBlackBoxY, 1) / 2;
    }
    int Ascent() const
    {
        TextMetrics metrics{};
        measure->GetTextMetrics(metrics);
        return metrics.tmAscent;
    }
    CFont font;
    std::unique_ptr<CPainterDC> measure;
};

// The left of a centred syllable (with its added blank) on a chord at x.
int centredLeft(const LyricFont& font, int x, const std::string& syllable)
{
    const int boxLeft = kStaffLeft + x;
    return (boxLeft + boxLeft + 40 - font.Width(syllable + ' ')) / 2;
}

} // namespace

TEST(LyricDrawing, SyllablesAreJoinedByHyphensExtendersAndDashes)
{
    StaffDrawing d;
    d.NewImage();
    LyricFont font(d);
    // Verse 1: "Hal-" "le" "lu__" "" "ho" "mel" "" (a melisma to the end);
    // verse 2: "end" with an extender to the end of the row.
    lyricChord(d, 100, {{"Hal", kKindHyphen}, {"end", 11}});
    lyricChord(d, 300, {{"le", kKindWordEnd}});
    lyricChord(d, 450, {{"lu", kKindExtender}});
    lyricChord(d, 600, {{"", kKindExtender}});
    lyricChord(d, 750, {{"ho", kKindWordEnd}});
    lyricChord(d, 900, {{"mel", kKindInsideWord}});
    lyricChord(d, 1050, {{"", kKindInsideWord}});
    ASSERT_EQ(d.DrawRow(), 1);

    const int h = font.Height();
    // The first chord's syllable starts 5 units left of its box.
    const QRect hal = *d.Ink({}, QRect(kStaffLeft + 50, kFirstLine, 120, h));
    EXPECT_GE(hal.left(), kStaffLeft + 100 - 5);
    EXPECT_LE(hal.left(), kStaffLeft + 100 - 5 + 6);

    // One hyphen centred between "Hal " and "le ".
    const int halEnd = kStaffLeft + 100 - 5 + font.Width("Hal ");
    const int leLeft = centredLeft(font, 300, "le");
    const std::optional<QRect> hyphen =
        d.Ink({}, QRect(QPoint(halEnd, kFirstLine), QPoint(leLeft - 1, kFirstLine + h)));
    ASSERT_TRUE(hyphen);
    EXPECT_NEAR((hyphen->left() + hyphen->right()) / 2.0, (halEnd + leLeft) / 2.0, 3);

    // The extender from "lu " to the empty syllable's right edge, on the
    // baseline.
    const int luEnd = centredLeft(font, 450, "lu") + font.Width("lu ");
    const int emptyRight = centredLeft(font, 600, "") + font.Width(" ");
    const std::optional<QRect> extender = d.Ink(
        {}, QRect(QPoint(luEnd, kFirstLine), QPoint(centredLeft(font, 750, "ho") - 1,
                                                      kFirstLine + h)));
    ASSERT_TRUE(extender);
    EXPECT_EQ(extender->left(), luEnd);
    EXPECT_NEAR(extender->right(), emptyRight - 1 + font.PenReach(), 1);
    EXPECT_NEAR(extender->top(), kFirstLine + font.Ascent(), 3);

    // The melisma closes at the row's end with dashes ending exactly at the
    // last empty syllable's right edge.
    const int melEnd = centredLeft(font, 900, "mel") + font.Width("mel ");
    const int melismaEnd = centredLeft(font, 1050, "") + font.Width(" ");
    const std::optional<QRect> dashes =
        d.Ink({}, QRect(QPoint(melEnd, kFirstLine), QPoint(kStaffLeft + 1400, kFirstLine + h)));
    ASSERT_TRUE(dashes);
    EXPECT_NEAR(dashes->right(), melismaEnd - 1 + font.PenReach(), 1);
    EXPECT_NEAR(dashes->top(), kFirstLine + h / 2, 4) << "in the middle of the text cell";

    // Verse 2: an extender to 5 units before the staff's end.
    const std::optional<QRect> toEnd = d.Ink(
        {}, QRect(QPoint(kStaffLeft + 300, kFirstLine + h), QPoint(kStaffLeft + 1300,
                                                                    kFirstLine + 2 * h)));
    ASSERT_TRUE(toEnd);
    EXPECT_NEAR(toEnd->right(), kStaffLeft + 1200 - 5 * kStaffUnit - 1 + font.PenReach(), 1);
}

TEST(LyricDrawing, LeftAlignedSyllablesAndLinesPastTheEighth)
{
    StaffDrawing d;
    d.NewImage();
    LyricFont font(d);
    lyricChord(d, 100, {});
    // Ten verse lines in one stored text: the state is kept for eight.
    std::string stored;
    for (int n = 0; n < 10; ++n)
        stored += std::string{kLineMark, static_cast<char>(n == 0 ? 13 | kStyleAlignLeft : 13)} +
                  "W";
    StaveWriter writer = d.Writer();
    const int chord = writer.Chord(500, {StemPlan{}});
    reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox.right = 540;
    CChordCursor cursor(&d.score, 1, chord);
    ASSERT_GT(cursor.SetLyric(stored.c_str()), 0);
    ASSERT_EQ(d.DrawRow(), 1);
    const int h = font.Height();
    const std::optional<QRect> ink = d.Ink();
    ASSERT_TRUE(ink);
    EXPECT_LT(ink->bottom(), kFirstLine + 8 * h) << "nothing past the eighth line";
    EXPECT_GE(ink->bottom(), kFirstLine + 7 * h);
    // Line 0 is left-aligned at the box less 5; the others centred.
    const QRect first = *d.Ink({}, QRect(kStaffLeft + 400, kFirstLine, 400, h - 1));
    EXPECT_LE(std::abs(first.left() - (kStaffLeft + 500 - 5)), 6);
    const QRect second = *d.Ink({}, QRect(kStaffLeft + 400, kFirstLine + h, 400, h - 1));
    EXPECT_LE(std::abs(second.left() - centredLeft(font, 500, "W")), 6);
}

TEST(LyricDrawing, ThePlayedSyllableAndTheTypedOneStandOut)
{
    StaffDrawing d;
    d.NewImage();
    LyricFont font(d);
    lyricChord(d, 100, {{"one", kKindWordEnd}, {"two", kKindWordEnd}});
    const int second = lyricChord(d, 400, {{"three", kKindWordEnd}, {"four", kKindWordEnd}});
    RecordingSeams seams;
    seams.playedChord = second;
    seams.played = 3; // line 3 mod 2 lines: the second
    d.renderer.m_pSeams = &seams;
    d.renderer.m_Options.m_wOptions &= ~kViewPrintInBlack;
    d.renderer.m_LyricEdit.m_nChord = second;
    d.renderer.m_LyricEdit.m_Position = d.score.GetScorePos(1);
    d.renderer.m_LyricEdit.m_nLine = 0;
    d.renderer.m_LyricEdit.m_nSelStart = 0;
    d.renderer.m_LyricEdit.m_nSelEnd = 2;
    ASSERT_EQ(d.DrawRow(), 1);
    const int h = font.Height();
    const QRect lineOf2(kStaffLeft + 250, kFirstLine + h, 500, h);
    EXPECT_TRUE(d.Ink(IsColour(kPlayedSyllableColour), lineOf2)) << "the played line";
    EXPECT_FALSE(d.Ink(IsColour(kPlayedSyllableColour),
                       QRect(kStaffLeft, kFirstLine + h, 200, h)))
        << "the other chord";
    // The typed syllable lies on grey, its first two characters on the dark
    // selection box, and its box is kept in document units.
    const int left = centredLeft(font, 400, "three");
    const std::optional<QRect> grey =
        d.Ink(IsColour(kEditedSyllableBack), QRect(kStaffLeft + 250, kFirstLine, 500, h));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->right(), left + font.Width("three ") - 1);
    const std::optional<QRect> selection =
        d.Ink(IsColour(kEditedSelectionBack), QRect(kStaffLeft + 250, kFirstLine, 500, h));
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->left(), left);
    EXPECT_EQ(selection->right(), left + font.Width("th") - 1);
    const LRect& stored = d.renderer.m_LyricEdit.m_rcSyllable;
    EXPECT_EQ(stored.left, left - kStaffLeft);
    EXPECT_EQ(stored.right - stored.left, font.Width("three "));
}

TEST(LyricDrawing, PrintInBlackDrawsTheStyleColourBlack)
{
    for (const bool black : {true, false}) {
        StaffDrawing d;
        d.score.m_TextStyles.GetAt(0)->m_dwColour = RGB(0, 0, 200);
        d.renderer.m_Options.m_wOptions = static_cast<std::uint16_t>(
            black ? d.renderer.m_Options.m_wOptions | kViewPrintInBlack
                  : d.renderer.m_Options.m_wOptions & ~kViewPrintInBlack);
        d.NewImage();
        lyricChord(d, 100, {{"blue", kKindWordEnd}});
        d.DrawRow();
        EXPECT_EQ(d.Ink(IsColour(RGB(0, 0, 200))).has_value(), !black);
    }
}

TEST(LyricDrawing, ALyricFontThatCannotBeMadeEndsTheRowWithTheContextPutBack)
{
    StaffDrawing d;
    // The chord is left out: no ink is its lyric's and the text's.
    IRendererSeams noChords;
    d.renderer.m_pSeams = &noChords;
    d.NewImage();
    d.score.m_TextStyles.GetAt(0)->m_Font.m_szFaceName[0] = '\0';
    lyricChord(d, 100, {{"lost", kKindWordEnd}});
    // A text being edited waits for the lyrics, and is never drawn when they
    // fail.
    StaveWriter writer = d.Writer();
    const int text = writer.Record(OT_TEXT, StaveBox(100, -300, 400, -200));
    CTextCursor typed(&d.score, 1, text);
    typed.SetText("\x04\x01typed");
    typed.SetTextAttr(2);
    d.score.Interaction().TextEditor().BeginEdit(d.score.GetScorePos(1), text, typed.GetText(), 0);
    const CFont* before = d.dc->GetCurrentFont();
    const COLORREF colour = d.dc->SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(d.DrawRow(), 0);
    EXPECT_EQ(d.dc->GetCurrentFont(), before);
    EXPECT_EQ(d.dc->GetTextColor(), RGB(1, 2, 3));
    EXPECT_FALSE(d.Ink()) << "the call ends before the deferred text";
    d.dc->SetTextColor(colour);
}
