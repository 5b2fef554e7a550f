// The editing operations the placement reaches through its seams, as the
// program installs them at start-up: room after a placed clef, the chord
// part under a point, and the tie partner inside a stave.

#include "geometry/glyph_painter.h"
#include "layout/edit_layout_seams.h"
#include "layout/record_locators.h"
#include "layout/symbol_placement.h"
#include "store/object_stream.h"
#include "store/staff_row.h"
#include "store/stem_walks.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>

namespace
{

SRect& BoxAt(StaveWriter& writer, int offset)
{
    return reinterpret_cast<VovObject*>(writer.At(offset))->m_rcBox;
}

} // namespace

TEST(EditLayoutSeams, StartUpInstallsThem)
{
    EXPECT_NE(dynamic_cast<CEditLayoutSeams*>(&GetLayoutSeams()), nullptr);
}

TEST(EditLayoutSeams, APlacedClefPushesTheChordItReachesClear)
{
    struct Row {
        const char* name;
        int into; // how far the clef reaches into the chord
    };
    for (const Row& row : {Row{"reaching 6 into the chord", 6}, Row{"ending before it", -4}}) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
        const int width = CGlyphPainter(&metrics).GlyphSize(24).cx; // the treble clef
        const int clef = s.writer.Record(OT_CLEF);
        s.writer.At(clef)[16] = 1;
        const int x = 30 + width - row.into;
        const int chord = s.writer.Chord(x, {StemPlan{}});
        const int barline = s.writer.Barline(600);
        ASSERT_EQ(GoToObject(s.score.context, 0, barline), barline);
        ASSERT_EQ(PlaceObjectGlyph(s.host, clef, 30, 0), clef);
        EXPECT_EQ(BoxAt(s.writer, clef).right, 30 + width);
        EXPECT_EQ(BoxAt(s.writer, chord).left, row.into > 0 ? 30 + width : x);
        EXPECT_EQ(GetObjectOffset(s.score.context, 0), barline) << "the current record is kept";
    }
}

TEST(EditLayoutSeams, ThePartOfTheChordUnderAPoint)
{
    PlacedStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    const int stem = chord + s.writer.At(chord)[4];
    // The stem's box is (100, 0, 110, 30) in the stave at (100, 200).
    EXPECT_EQ(PickChordPart(s.host, {205, 185}, 0), stem) << "half a staff above the chord";
    EXPECT_LT(PickChordPart(s.host, {205, 175}, 0), 0) << "beyond the band";
}

TEST(EditLayoutSeams, TheTiePartnerInsideAStave)
{
    PlacedStave s;
    StemPlan plan;
    plan.notes = {NotePlan{130}};
    const int first = s.writer.Chord(100, {plan}) + 24 + 36;
    StemPlan otherVoice;
    otherVoice.voice = 1;
    s.writer.Chord(200, {otherVoice});
    const int second = s.writer.Chord(300, {plan}) + 24 + 36;
    StemWalk note;
    ASSERT_EQ(note.Init(&s.host, 0, first), 1);
    StemWalk candidate;
    EXPECT_EQ(GetLayoutSeams().FindTiePartner(s.host, note, candidate), 1);
    EXPECT_EQ(candidate.m_nNote, second) << "past another voice's chord, at the same position";
}
