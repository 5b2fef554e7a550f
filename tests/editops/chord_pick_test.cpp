// The chord part under a point: the chord's box grown by half a staff (a
// whole one for short chords or when asked), then its head, stem or itself.

#include "editops/chord_pick.h"
#include "store/note_heads.h"
#include "store/note_layout_fixture.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The placed stave (left 100, top 200, 40 high) with a chord at x 100 whose
// one up stem has the box (100, 0, 110, 30) and a head at position 132; the
// chord's box is set per case.
struct PickStave : PlacedStave {
    explicit PickStave(SRect chordBox, bool grace = false)
    {
        chord = writer.Chord(100, {StemPlan{}}, grace);
        reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox = chordBox;
    }
    int stem() const { return chord + 24; }
    int head() const { return stem() + 36; }
    // The page point at the middle of the head, where it is drawn.
    SPoint headCentre()
    {
        const CNoteHeads heads(score.context, 0);
        const std::uint8_t* record = writer.At(stem());
        const NoteGlyphs glyphs = heads.GlyphsOf(record[16], false);
        const int x0 = CNoteHeads::StemLineX(record, heads.SizeOf(glyphs.m_nHead).cx);
        const LRect rect = heads.HeadRect(writer.At(head()), x0, glyphs.m_nHead);
        return {static_cast<std::int16_t>(100 + (rect.left + rect.right) / 2),
                static_cast<std::int16_t>(200 + (rect.top + rect.bottom) / 2)};
    }
    int chord = 0;
};

enum class Part { None, Chord, Stem };

} // namespace

TEST(PickChordNoteAt, TheBandAroundTheChordAndThePartInIt)
{
    struct Row {
        std::string name;
        SRect chordBox;
        int flags;
        int x, y; // stave-relative
        Part expected;
    };
    const SRect tall{100, 0, 112, 40}; // as high as the staff
    const SRect small{100, 10, 112, 30};
    const std::vector<Row> rows = {
        {"on the stem", tall, 0, 105, 5, Part::Stem},
        {"beside the stem, still in the chord", tall, 0, 111, 5, Part::Chord},
        {"half a staff above: the band's top edge", tall, 0, 105, -20, Part::Stem},
        {"one unit above the band", tall, 0, 105, -21, Part::None},
        {"the band's last row below", tall, 0, 105, 59, Part::Stem},
        {"just below the band", tall, 0, 105, 60, Part::None},
        {"asked for the wider band", tall, 1, 105, -40, Part::Stem},
        {"asked, one unit beyond it", tall, 1, 105, -41, Part::None},
        {"a short chord gets the wider band", small, 0, 105, -30, Part::Stem},
        {"a short chord, beyond it", small, 0, 105, 70, Part::None},
        {"left of the chord", tall, 0, 99, 5, Part::None},
        {"right of the chord", tall, 0, 112, 5, Part::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PickStave s(row.chordBox);
        const int expected = row.expected == Part::Stem    ? s.stem()
                             : row.expected == Part::Chord ? s.chord
                                                           : -1;
        const SPoint page{static_cast<std::int16_t>(100 + row.x),
                          static_cast<std::int16_t>(200 + row.y)};
        EXPECT_EQ(PickChordNoteAt(s.score.context, page, row.flags), expected);
        if (expected >= 0) {
            EXPECT_EQ(GetObjectOffset(s.score.context, 0), expected) << "the part becomes current";
        }
    }
}

TEST(PickChordNoteAt, AGraceChordIsPickedLikeAChord)
{
    PickStave s({100, 10, 112, 30}, true);
    EXPECT_EQ(PickChordNoteAt(s.score.context, {205, 175}, 0), s.stem());
}

TEST(PickChordNoteAt, TheHeadUnderThePointIsThePart)
{
    // The head is drawn left of the up stem's line: the chord's box and the
    // stem's reach over it.
    PickStave s({90, 0, 130, 40});
    reinterpret_cast<VovObject*>(s.writer.At(s.stem()))->m_rcBox = {90, 0, 130, 40};
    reinterpret_cast<VovObject*>(s.writer.At(s.stem()))->m_nAnchorDx = 10;
    HostLookupScope lookup{s.host, s.score.context};
    EXPECT_EQ(PickChordNoteAt(s.score.context, s.headCentre(), 0), s.head());
    EXPECT_EQ(GetCurrentNote(s.score.context, 0), s.head());
}

TEST(PickChordNoteAt, TheLastChordWhoseBandHoldsThePointWins)
{
    PlacedStave s;
    s.writer.Chord(100, {StemPlan{}});
    const int second = s.writer.Chord(104, {StemPlan{}});
    EXPECT_EQ(PickChordNoteAt(s.score.context, {208, 205}, 0), second + 24);
}

TEST(PickChordNoteAt, NothingWithoutAStave)
{
    TestScore score;
    EXPECT_EQ(PickChordNoteAt(score.context, {0, 0}, 0), -1);
}
