// The hit test finds a head exactly where the layout put it: random chords
// are laid out, then the hit test is asked about points just inside and just
// outside every head's rectangle.

#include "note_layout_fixture.h"
#include "store/note_heads.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace
{

// Three staves 100 apart on the page, of height 40 (4 spaces); the chords
// stand on the middle one, so heads may be written in either neighbour.
constexpr int kPageLeft = 100;
// Page y of the middle stave's top; its neighbours begin at 200 and 400.
constexpr int kPageMiddleTop = 300;
constexpr int kStaveSpacing = 100;
// Four spaces of 10 make one staff position, a line or a space, 5 high.
constexpr int kRandomStaveHeight = 40;
constexpr int kRandomStaveSpaces = 4;
constexpr int kRandomChordsPerStave = 8;
// Wide enough to keep neighbouring chords' heads apart, because the expected result is worked out
// from the heads of a single chord.
constexpr int kRandomChordSpacing = 250;

// One note head where the layout put it. The offset is the note's place in the stream, the same
// value the hit test returns.
struct Head {
    int offset;
    LRect rect; // stave-relative
    int stem;
};

// A score whose middle stave has a neighbour on both sides, so a head moved to the stave above or
// below has a stave to land in.
struct ThreeStaves {
    TestScore score{{.staves = 3}};
    TestScoreHost host{score};

    ThreeStaves()
    {
        for (int n = 0; n < 3; ++n) {
            EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, n));
            GetStaveHeader(score.context, 0)->m_rcStaff = {
                kPageLeft, static_cast<std::int16_t>(kPageMiddleTop + kStaveSpacing * (n - 1)), 2380,
                static_cast<std::int16_t>(kPageMiddleTop + kRandomStaveHeight + kStaveSpacing * (n - 1))};
        }
        // Placing the staves left the last one selected in cursor 0. The chords are written and
        // tested through that cursor, so it has to return to the middle stave.
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    }
};

// Builds 1 to 4 stems of 1 to 8 notes each. Two notes may get the same position, so heads can
// cover one another.
std::vector<StemPlan> randomChord(std::mt19937& random)
{
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr std::uint8_t kSides[] = {kHeadLeftOfStem, kHeadRightOfStem, 0};
    // Three of the five entries are 0, so about three heads in five stay in their own stave.
    constexpr std::uint8_t kStaves[] = {0, 0, 0, kHeadInStaveBelow, kHeadInStaveAbove};
    std::vector<StemPlan> stems(static_cast<std::size_t>(below(4) + 1));
    for (StemPlan& stem : stems) {
        stem.direction = below(2) == 0 ? kStemUp : kStemDown;
        stem.voice = below(4);
        stem.value = static_cast<std::uint8_t>(below(9) + 1);
        stem.notes.clear();
        // Positions run from 116 to 152. By the formula in headsOf their centres lie between y 100
        // and y -79, well outside the stave's own 0 to 40.
        for (int n = below(8) + 1; n > 0; --n)
            stem.notes.push_back({116 + below(37), static_cast<std::uint8_t>(kSides[below(3)] | kStaves[below(5)])});
    }
    return stems;
}

// The heads of a laid-out chord as the layout left them: each stem's line
// is its box left plus its anchor, its heads centred on their positions.
std::vector<Head> headsOf(ThreeStaves& s, int chord)
{
    const CNoteHeads glyphs(s.score.context, 0);
    StaveWriter writer(s.score.context, 0);
    // Grace chords are told apart by their tag, because the glyph, and with it the head size,
    // depends on it.
    const bool grace = HasTag(writer.At(chord), "grcn");
    std::vector<Head> heads;
    CChordCursor chords(&s.host, 0, chord);
    for (int stem = chords.NextStem(0); stem >= 0; stem = chords.NextStem(0x7FFF)) {
        const auto* record = reinterpret_cast<const StemRecord*>(writer.At(stem));
        const LSize size = glyphs.SizeOf(glyphs.GlyphsOf(record->m_bValue, grace).m_nHead);
        const SRect& box = record->m_Header.m_rcBox;
        // An up stem's line stands one head width right of the anchor. With the anchor at 300 and
        // a head 12 wide the line is at 312, and a head left of it covers 300 to 311.
        const int line = box.left + record->m_Header.m_nAnchorDx + ((record->m_bShape & kStemUp) != 0 ? size.cx : 0);
        CStemCursor notes(&s.host, 0, stem);
        for (const std::uint8_t* note = notes.NextNote(0); note != nullptr; note = notes.NextNote(0x7FFF)) {
            // Position 136 is the stave's top, y 0, and 132 gives (4 * 40 + 4) / 8 = 20, the
            // middle line. Adding the number of spaces, half the divisor, rounds to the nearest.
            const int centre = ((136 - note[9]) * kRandomStaveHeight + kRandomStaveSpaces) / (2 * kRandomStaveSpaces);
            const int shift = (note[10] & kHeadInStaveBelow) != 0   ? kStaveSpacing
                              : (note[10] & kHeadInStaveAbove) != 0 ? -kStaveSpacing
                                                                    : 0;
            LRect rect;
            rect.left = (note[10] & kHeadLeftOfStem) != 0 ? line - size.cx : line;
            rect.right = rect.left + size.cx;
            rect.top = centre - size.cy / 2 + shift;
            rect.bottom = rect.top + size.cy;
            heads.push_back({static_cast<int>(note - writer.At(0)), rect, stem});
        }
    }
    return heads;
}

// The first head in stream order whose rectangle holds the point; -1 none.
int expectedAt(const std::vector<Head>& heads, int x, int y)
{
    // Right and bottom edges are outside. Where heads overlap the earliest in the stream wins, so
    // the order in which headsOf collects them matters.
    for (const Head& head : heads)
        if (head.rect.left <= x && x < head.rect.right && head.rect.top <= y && y < head.rect.bottom)
            return head.offset;
    return -1;
}

} // namespace

TEST(NoteHitConsistency, HitTestAgreesWithTheLayoutOfRandomChords)
{
    // A fixed seed, so a failing round and chord number can be run again.
    std::mt19937 random(20);
    for (int round = 0; round < 30; ++round) {
        // Within a round the chords pile up on one stave, so later hit tests have to get past the
        // earlier chords.
        ThreeStaves s;
        StaveWriter writer(s.score.context, 0);
        for (int n = 0; n < kRandomChordsPerStave; ++n) {
            const int x = 300 + kRandomChordSpacing * n;
            const int chord = writer.Chord(x, randomChord(random), random() % 4 == 0);
            // Must come before headsOf, which reads the boxes and anchors the layout leaves in the
            // records.
            LayoutChord(s.host, 0, chord);
            const std::vector<Head> heads = headsOf(s, chord);
            for (const Head& head : heads) {
                const SRect& box = reinterpret_cast<const VovObject*>(writer.At(head.stem))->m_rcBox;
                ASSERT_TRUE(box.left <= head.rect.left && head.rect.right <= box.right &&
                            box.top <= head.rect.top && head.rect.bottom <= box.bottom)
                    << "round " << round << ", chord " << n << ": a head outside its stem's box";
            }
            for (const Head& head : heads) {
                const LRect& r = head.rect;
                const int midX = (r.left + r.right) / 2;
                const int midY = (r.top + r.bottom) / 2;
                // Two opposite corners and the middle lie inside; the other four points are one
                // pixel past each edge. Those may still fall on another head of the chord, so the
                // expected answer is looked up among all its heads and not taken as -1.
                const struct {
                    int x, y;
                } points[] = {
                    {r.left, r.top},         {r.right - 1, r.bottom - 1}, {midX, midY},
                    {r.left - 1, midY},      {r.right, midY},             {midX, r.top - 1},
                    {midX, r.bottom},
                };
                for (const auto& p : points) {
                    CStemCursor cursor(&s.host, 0, -1);
                    ASSERT_EQ(cursor.HitTestNoteAt(kPageLeft + p.x, kPageMiddleTop + p.y), expectedAt(heads, p.x, p.y))
                        << "round " << round << ", chord " << n << ", point (" << p.x << ", " << p.y << ")";
                }
            }
        }
    }
}
