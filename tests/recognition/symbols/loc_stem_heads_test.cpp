// The head operations of a stem record as tables of cases, and a model
// test: random removals and additions held against a plain list of heads,
// the record's invariants checked after every step.

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// A head as the tests describe it.
struct Head {
    bool left = false;
    bool filled = true;
    // A larger position lies higher on the page and has a smaller y, so sorting by falling
    // position lists heads top to bottom.
    int pos = 128;
};

constexpr LRect kStem{200, 100, 202, 200};
constexpr int kHeadWidth = 12;
constexpr int kHeadHeight = 8;

// A head's rectangle: beside the stem on its side, at a height given by
// its position (5 pixels a step above y 200).
LRect HeadRect(const Head& head)
{
    // Position 130 gives y = 200 - 10 * 5 = 150, and the head reaches down to 158.
    const int y = 200 - (head.pos - 120) * 5;
    // The head touches the stem without overlapping it: a left head covers x 188 to 200, a right
    // head 202 to 214.
    const int x = head.left ? kStem.left - kHeadWidth : kStem.right;
    return {x, y, x + kHeadWidth, y + kHeadHeight};
}

// A fresh stem holding `heads` stored as the localizer stores them: left
// heads first, then right heads, each group top to bottom.
std::unique_ptr<CLocStem> MakeChord(std::vector<Head> heads)
{
    // Heads equal in side and position keep the order in which they were passed. HeadModel sorts
    // by the same rule, and its comparison with the record slot by slot depends on that.
    std::stable_sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) {
        return a.left != b.left ? a.left : a.pos > b.pos;
    });
    auto stem = std::make_unique<CLocStem>();
    stem->Reset();
    stem->m_rcStem = kStem;
    stem->m_rcBounds = kStem;
    for (const Head& head : heads) {
        // Takes the next free slot and counts it in one step. Nothing checks the limit here, so a
        // caller must pass at most kStemNoteSlots heads.
        CLocNote& note = stem->m_Note[stem->m_nNotes++];
        note.InitFromRect(head.pos, HeadRect(head));
        // Side and fill are set after InitFromRect, which makes a hollow head.
        note.m_bLeft = head.left ? 1 : 0;
        note.m_bFilled = head.filled ? 1 : 0;
        // The conditional picks the counter itself, so the count of the head's own side goes up
        // and the two counts add up to m_nNotes.
        ++(head.left ? stem->m_nLeft : stem->m_nRight);
    }
    stem->UpdateBounds(1);
    return stem;
}

// The heads in use, as (side, position) text: "L130 R128".
std::string Heads(const CLocStem& stem)
{
    std::string text;
    for (int k = 0; k < stem.m_nNotes; ++k)
        text += (k ? " " : "") + std::string(stem.m_Note[k].m_bLeft ? "L" : "R") +
                std::to_string(stem.m_Note[k].m_nPos);
    return text;
}

// The order table as the same text; "-" for a null entry inside the heads
// in use, and a failure when an entry past them is not null.
std::string Order(const CLocStem& stem)
{
    std::string text;
    // Walks the whole table and not just the heads in use, so a stale pointer left behind by a
    // removal is reported too. EXPECT is needed here because the ASSERT macros return without a
    // value and cannot be used in a function that returns a string.
    for (int k = 0; k < kStemNoteSlots; ++k) {
        const CLocNote* note = stem.m_pOrder[k];
        if (k >= stem.m_nNotes) {
            EXPECT_EQ(note, nullptr) << "order entry " << k;
            continue;
        }
        text += (k ? " " : "") + (note == nullptr ? std::string("-")
                                                  : std::string(note->m_bLeft ? "L" : "R") +
                                                        std::to_string(note->m_nPos));
    }
    return text;
}

LRect Union(const std::vector<LRect>& rects)
{
    // Needs at least one rectangle. The caller puts the stem first, so the list is not empty even
    // when no head is left.
    LRect u = rects.front();
    for (const LRect& r : rects) {
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

void ExpectRect(const LRect& got, const LRect& want, const std::string& what)
{
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

TEST(LocStemHeads, OrderNoteHeadsMergesTheSidesTopDown)
{
    struct Case {
        const char* name;
        std::vector<Head> heads;
        const char* order;
    };
    // In the interleaved case the left heads 133, 131 and the right heads 132, 130 are stored as
    // two groups, and taking the higher front head each time gives L133 R132 L131 R130.
    const Case cases[] = {
        {"a shared position lists the right head first", {{true, true, 130}, {false, true, 130}}, "R130 L130"},
        {"left heads only", {{true, true, 128}, {true, true, 134}}, "L134 L128"},
        {"right heads only", {{false, true, 131}, {false, true, 129}}, "R131 R129"},
        {"interleaved seconds", {{true, true, 133}, {false, true, 132}, {true, true, 131}, {false, true, 130}},
         "L133 R132 L131 R130"},
        {"no heads", {}, ""},
    };
    for (const Case& c : cases) {
        auto stem = MakeChord(c.heads);
        // With counts of 7 and 0, a merge that trusted them would run past the heads in use, so
        // the sides have to be counted again from the heads first.
        stem->m_nLeft = 7; // stale counts are recounted
        stem->m_nRight = 0;
        stem->OrderNoteHeads();
        EXPECT_EQ(Order(*stem), c.order) << c.name;
        EXPECT_EQ(stem->m_nLeft + stem->m_nRight, stem->m_nNotes) << c.name;
    }
}

TEST(LocStemHeads, RemoveSideKeepsTheOtherSideAndRebuildsTheBounds)
{
    struct Case {
        const char* name;
        int side;
        const char* heads;
        const char* order;
    };
    // The chord is stored as L135 L133 R131 R127. Removing the left side has to move the right
    // heads from slots 2 and 3 to 0 and 1; removing the right side just cuts the list after slot
    // 1.
    const Case cases[] = {
        {"left: the right heads move to the front", kStemLeftSide, "R131 R127", "R131 R127"},
        {"right: the left heads stay", kStemRightSide, "L135 L133", "L135 L133"},
    };
    for (const Case& c : cases) {
        auto stem = MakeChord({{true, true, 135}, {true, true, 133}, {false, true, 131}, {false, true, 127}});
        stem->RemoveSide(c.side);
        EXPECT_EQ(Heads(*stem), c.heads) << c.name;
        EXPECT_EQ(Order(*stem), c.order) << c.name;
        EXPECT_EQ(c.side == kStemLeftSide ? stem->m_nLeft : stem->m_nRight, 0) << c.name;
        // The expected bounds are built from scratch out of the stem and the remaining heads. With
        // the left side gone the left edge must go back from 188 to 200, which bounds that could
        // only grow would miss.
        std::vector<LRect> rects{kStem};
        for (int k = 0; k < stem->m_nNotes; ++k)
            rects.push_back(stem->m_Note[k].m_rcHead);
        ExpectRect(stem->m_rcBounds, Union(rects), c.name);
        // Two heads remain in both cases, so slot 2 is the first freed one.
        EXPECT_TRUE(stem->m_Note[2].m_rcHead.IsEmpty()) << c.name << ": the freed slots are reset";
    }
    // A side without heads changes nothing.
    auto stem = MakeChord({{false, true, 131}});
    // A rectangle that no rebuild from this stem and head would give, so finding it again shows
    // that the bounds were not recomputed.
    stem->m_rcBounds = {1, 2, 3, 4};
    stem->RemoveSide(kStemLeftSide);
    EXPECT_EQ(Heads(*stem), "R131");
    ExpectRect(stem->m_rcBounds, {1, 2, 3, 4}, "untouched");
}

TEST(LocStemHeads, RemoveHeadsByFillRebuildsTheBoundsOnlyWhenOneWent)
{
    struct Case {
        const char* name;
        int hollow;
        const char* heads;
        bool rebuilt;
    };
    const Case cases[] = {
        {"hollow heads go", 1, "L134 R128", true},
        {"filled heads go", 0, "L137", true},
        {"no filled head to remove", 0, "L137", false},
    };
    for (const Case& c : cases) {
        std::vector<Head> heads{{true, false, 137}};
        // The full chord is a hollow L137 with a filled L134 and R128, so either kind can be
        // removed. The last case keeps the hollow head alone, and asking for filled heads then
        // finds nothing.
        if (c.rebuilt)
            heads.insert(heads.end(), {{true, true, 134}, {false, true, 128}});
        auto stem = MakeChord(heads);
        // Wider than the chord on every side: a real rebuild has to pull the left edge in from -5
        // to 188, while a call that removes nothing must leave the rectangle as it is.
        const LRect sentinel{-5, -5, 999, 999};
        stem->m_rcBounds = sentinel;
        stem->RemoveHeadsByFill(c.hollow);
        EXPECT_EQ(Heads(*stem), c.rebuilt || c.hollow == 0 ? c.heads : "") << c.name;
        EXPECT_EQ(stem->m_nLeft + stem->m_nRight, stem->m_nNotes) << c.name;
        if (c.rebuilt) {
            EXPECT_NE(stem->m_rcBounds.left, sentinel.left) << c.name;
        } else {
            ExpectRect(stem->m_rcBounds, sentinel, c.name);
        }
    }
}

TEST(LocStemHeads, UpdateBoundsTakesInDotsFirstMarkAndFlag)
{
    struct Case {
        const char* name;
        int dotsRight; // 0: no dots
        LRect mark;
        LRect flag; // empty: no flag
        LRect bounds;
    };
    const Case cases[] = {
        {"stem and heads", 0, {}, {}, {200, 100, 214, 208}},
        {"dots reach right", 230, {}, {}, {200, 100, 230, 208}},
        {"dots inside change nothing", 205, {}, {}, {200, 100, 214, 208}},
        {"first mark above", 0, {198, 80, 206, 86}, {}, {198, 80, 214, 208}},
        {"flag right", 0, {}, {202, 100, 220, 140}, {200, 100, 220, 208}},
    };
    for (const Case& c : cases) {
        // Position 120 puts the head at y 200 to 208 and x 202 to 214, just below the stem's end.
        // Stem and head together give {200, 100, 214, 208}, the base that the other cases extend.
        auto stem = MakeChord({{false, true, 120}});
        stem->m_nDots = c.dotsRight > 0 ? 1 : 0;
        stem->m_xDotsRight = c.dotsRight;
        // An empty mark must be skipped: joining {0, 0, 0, 0} would pull the left and top edges to
        // 0.
        stem->m_rcMark[0] = c.mark;
        stem->m_rcMark[1] = {0, 0, 500, 500}; // only the first mark counts
        stem->m_nFlags = c.flag.IsEmpty() ? 0 : 1;
        // Without a flag the rectangle is deliberately huge, so the case fails if m_rcFlag is used
        // while m_nFlags is 0.
        stem->m_rcFlag = c.flag.IsEmpty() ? LRect{0, 0, 900, 900} : c.flag;
        stem->UpdateBounds(1);
        ExpectRect(stem->m_rcBounds, c.bounds, c.name);
    }
}

TEST(LocStemHeads, RecalcHeadRectsTakesOnlySetAccidentals)
{
    // The left head covers {188, 150, 200, 158} and the right one {202, 160, 214, 168}, which
    // together give the expected m_rcHeads.
    auto stem = MakeChord({{true, true, 130}, {false, true, 128}});
    stem->m_Note[0].m_nAcc = 128;
    stem->m_Note[0].m_rcAcc = {170, 180, 180, 200};
    // m_nAcc still says that there is no accidental, so this rectangle is stale; taking it in
    // would move the left and top edges to 0.
    stem->m_Note[1].m_rcAcc = {0, 0, 10, 10}; // no accidental: ignored
    stem->RecalcHeadRects();
    ExpectRect(stem->m_rcHeads, {188, 150, 214, 168}, "heads");
    ExpectRect(stem->m_rcHeadsAcc, {170, 150, 214, 200}, "with accidentals");
    ExpectRect(stem->m_rcBounds, {170, 100, 214, 200}, "bounds grow");
}

TEST(LocStemHeads, DecideDirection)
{
    struct Case {
        const char* name;
        bool topStubs;
        bool bottomStubs;
        std::vector<Head> heads;
        LRect stem;
        int down;
    };
    // With heads at 128 and 126 the chord spans y 160 to 178. This stem leaves 60 pixels above it
    // and 57 below; headsHigh leaves 10 above and 222 below.
    const LRect headsLow{200, 100, 202, 235}; // heads at 128: stem reaches far above them
    const LRect headsHigh{200, 150, 202, 400};
    // The cases follow an order of precedence: stubs at the top give up, then stubs at the bottom
    // give down. Without stubs, right heads alone give down and left heads alone give up, whatever
    // the stem's reach. The reach decides just when both sides have heads.
    const Case cases[] = {
        {"top stubs: never down, heads at the top", true, false, {{false, true, 128}}, headsHigh, 0},
        {"top stubs win over bottom stubs", true, true, {{true, true, 128}}, headsHigh, 0},
        {"bottom stubs: down", false, true, {{true, true, 128}}, headsLow, 1},
        {"no left heads: down", false, false, {{false, true, 128}}, headsLow, 1},
        {"left heads, stem above them: up", false, false, {{true, true, 128}, {false, true, 126}}, headsLow, 0},
        {"right heads, stem below them: down", false, false, {{true, true, 128}, {false, true, 126}}, headsHigh, 1},
        {"left heads only, stem below: up", false, false, {{true, true, 128}}, headsHigh, 0},
    };
    for (const Case& c : cases) {
        auto stem = MakeChord(c.heads);
        stem->m_rcStem = c.stem;
        stem->m_End[kStemTopEnd].m_nRight = c.topStubs ? 1 : 0;
        stem->m_End[kStemBottomEnd].m_nLeft = c.bottomStubs ? 1 : 0;
        // Starts from the opposite of the expected answer, so a call that leaves the field alone
        // fails the case.
        stem->m_bDown = 1 - c.down;
        stem->DecideDirection();
        EXPECT_EQ(stem->m_bDown, c.down) << c.name;
    }
}

TEST(LocStemHeads, YOfPosition)
{
    struct Case {
        int pos, top, bottom, y;
    };
    // Positions outside 128 to 136 continue the same scale: 126 lies two steps of 5 below 140, at
    // 150.
    const Case cases[] = {
        {136, 100, 140, 100}, {129, 100, 140, 135}, {128, 100, 140, 140},
        {132, 100, 140, 120}, {126, 100, 140, 150}, {131, 101, 140, 125}, // 125.375
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLocStem::YOfPosition(c.pos, c.top, c.bottom), c.y) << c.pos;
}

TEST(LocStemHeads, SlotLimits)
{
    auto stem = MakeChord({});
    for (int k = 0; k < kStemNoteTries; ++k)
        stem->AddNoteTry({k, 0, k + 1, 1}, 128 + k % 9, k % 2);
    EXPECT_EQ(stem->m_nTries, kStemNoteTries);
    EXPECT_THROW(stem->AddNoteTry({}, 128, 0), CLocExc_NoEmptyNoteTry);
    EXPECT_EQ(stem->m_nTries, kStemNoteTries);

    // The 17th head-only head is refused and leaves the record as it was.
    for (int k = 0; k < kStemNoteSlots; ++k)
        stem->AddHeadOnly(140 - k, {300, 10 * k, 312, 10 * k + 8});
    // The copy holds its own heads, so it stays a valid picture of the full record whatever the
    // refused call does to the original.
    const CLocStem before = *stem;
    // The refused rectangle is far larger than the chord, so the bounds would show it if they were
    // updated before the check for a free slot.
    EXPECT_THROW(stem->AddHeadOnly(100, {0, 0, 900, 900}), CLocExc_NoEmptyNote);
    EXPECT_EQ(stem->m_nNotes, kStemNoteSlots);
    EXPECT_EQ(Heads(*stem), Heads(before));
    ExpectRect(stem->m_rcBounds, before.m_rcBounds, "bounds");
    ExpectRect(stem->m_rcStem, before.m_rcStem, "stem");

    // A plain try block instead of EXPECT_THROW, because the index in the exception is checked as
    // well. All 16 slots are in use, so 16 is the first index past them.
    try {
        stem->RemoveNote(16);
        ADD_FAILURE() << "RemoveNote(16) went through";
    } catch (const CLocExc_BadNumNote& e) {
        EXPECT_EQ(e.Index(), 16);
    }
    EXPECT_THROW(stem->RemoveNote(-1), CLocExc_BadNumNote);
}

TEST(LocStemHeads, AddHeadOnlyMakesAValidChordOfItsBounds)
{
    auto stem = MakeChord({});
    // The empty chord still has the stem's rectangle as its bounds. The first head has to replace
    // it: a union with {200, 100, 202, 200} would give {200, 50, 312, 200}.
    stem->AddHeadOnly(131, {300, 50, 312, 58});
    ExpectRect(stem->m_rcBounds, {300, 50, 312, 58}, "set by the first head");
    stem->AddHeadOnly(127, {302, 70, 314, 78});
    ExpectRect(stem->m_rcBounds, {300, 50, 314, 78}, "grown by the second");
    // The stem rectangle follows the bounds of the heads, so the one set by MakeChord is gone.
    ExpectRect(stem->m_rcStem, stem->m_rcBounds, "stem");
    ExpectRect(stem->m_rcHeads, stem->m_rcBounds, "heads");
    EXPECT_EQ(stem->m_bValid, 1);
    EXPECT_EQ(stem->m_bHeadOnly, 1);
    EXPECT_EQ(stem->m_Note[1].m_bKeep, 1);
    EXPECT_EQ(stem->m_Note[1].m_nAcc, kNoAccidental);
    // Head-only heads are right heads, and a removal counts them off.
    EXPECT_EQ(stem->m_nRight, 2);
    stem->RemoveNote(0);
    EXPECT_EQ(stem->m_nRight, 1);
    EXPECT_EQ(stem->m_nLeft, 0);
}

TEST(LocBeamRecord, GetYAtRoundsHalfUpTowardZero)
{
    CLocBeam beam;
    beam.m_x0 = 100;
    beam.m_y0 = 50;
    struct Case {
        double slope;
        int x, y;
    };
    // The values fit adding a half to the offset from y0 and cutting toward zero. For -0.3 at x
    // 105 the offset is -1.5, which becomes -1 and gives 49; for -1.0 at x 110 it is -10, then
    // -9.5, cut to -9, which gives 41.
    const Case cases[] = {{0.25, 102, 51}, {0.2, 102, 50}, {-0.25, 102, 50}, {-0.3, 105, 49}, {-1.0, 110, 41}};
    for (const Case& c : cases) {
        beam.m_dSlope = c.slope;
        EXPECT_EQ(beam.GetYAt(c.x), c.y) << c.slope << " at " << c.x;
    }
}

// The plain model: the heads in use, in the record's order.
class HeadModel
{
public:
    explicit HeadModel(std::vector<Head> heads)
    {
        std::stable_sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) {
            return a.left != b.left ? a.left : a.pos > b.pos;
        });
        m_heads = heads;
    }
    // Gives out the list itself, so the random test can append a head to the model.
    std::vector<Head>& heads() { return m_heads; }
    // The index must be in range; the random test checks it before calling.
    void RemoveAt(int i) { m_heads.erase(m_heads.begin() + i); }
    void RemoveIf(bool left) { std::erase_if(m_heads, [&](const Head& h) { return h.left == left; }); }
    void RemoveFill(bool filled) { std::erase_if(m_heads, [&](const Head& h) { return h.filled == filled; }); }
    // The expected order: by position downward, right before left on ties,
    // each side in its stored order.
    std::string Order() const
    {
        // Sorts a copy, because m_heads has to stay in the record's slot order for Text and
        // RemoveAt.
        std::vector<Head> sorted = m_heads;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Head& a, const Head& b) {
            return a.pos != b.pos ? a.pos > b.pos : (!a.left && b.left);
        });
        std::string text;
        for (std::size_t k = 0; k < sorted.size(); ++k)
            text += (k ? " " : "") + std::string(sorted[k].left ? "L" : "R") + std::to_string(sorted[k].pos);
        return text;
    }
    std::string Text() const
    {
        std::string text;
        for (std::size_t k = 0; k < m_heads.size(); ++k)
            text += (k ? " " : "") + std::string(m_heads[k].left ? "L" : "R") + std::to_string(m_heads[k].pos);
        return text;
    }

private:
    std::vector<Head> m_heads;
};

void CheckInvariants(const CLocStem& stem, HeadModel& model, const std::string& step)
{
    // Has to be an ASSERT: the loop below indexes the model's heads by the stem's count and would
    // run past the list if the two differed in length.
    ASSERT_EQ(Heads(stem), model.Text()) << step;
    int left = 0;
    for (const Head& h : model.heads())
        left += h.left ? 1 : 0;
    EXPECT_EQ(stem.m_nLeft, left) << step;
    EXPECT_EQ(stem.m_nRight, stem.m_nNotes - left) << step;
    for (int k = 0; k < stem.m_nNotes; ++k)
        EXPECT_EQ(stem.m_Note[k].m_bFilled != 0, model.heads()[k].filled) << step << " head " << k;
    // Slots past the heads in use must be back at their reset values, or the next head stored
    // there could inherit old data.
    for (int k = stem.m_nNotes; k < kStemNoteSlots; ++k) {
        EXPECT_TRUE(stem.m_Note[k].m_rcHead.IsEmpty()) << step << " free slot " << k;
        EXPECT_EQ(stem.m_Note[k].m_nAcc, kNoAccidental) << step << " free slot " << k;
    }
}

TEST(LocStemHeads, RandomEditsAgainstAPlainModel)
{
    // The fixed seed makes a failure repeatable, and the run and step in the message lead back to
    // the edit that caused it.
    std::mt19937 random(20261215);
    for (int run = 0; run < 200; ++run) {
        std::vector<Head> heads;
        const int count = std::uniform_int_distribution<int>(0, 10)(random);
        // Positions run from 124 to 139, so heads often share one and the tie rules get exercised.
        // About one head in three is hollow.
        for (int k = 0; k < count; ++k)
            heads.push_back({random() % 2 == 0, random() % 3 != 0, 124 + static_cast<int>(random() % 16)});
        auto stem = MakeChord(heads);
        HeadModel model(heads);
        for (int step = 0; step < 12; ++step) {
            const std::string what = "run " + std::to_string(run) + " step " + std::to_string(step);
            switch (random() % 5) {
            case 0: { // by index, sometimes out of range
                // Gives -1 up to m_nNotes, so both ends are just out of range: with three heads,
                // -1 to 3. The cast comes before the subtraction because the random value is
                // unsigned.
                const int i = static_cast<int>(random() % (stem->m_nNotes + 2)) - 1;
                if (i < 0 || i >= stem->m_nNotes) {
                    // The model is left alone here, so the check after the step also shows that a
                    // refused removal changed nothing.
                    EXPECT_THROW(stem->RemoveNote(i), CLocExc_BadNumNote) << what;
                } else {
                    stem->RemoveNote(i);
                    model.RemoveAt(i);
                }
                break;
            }
            case 1: {
                const int side = static_cast<int>(random() % 2);
                // Read before the removal, which sets the count of that side to 0. A side without
                // heads leaves the record untouched, order table included, so the table is checked
                // just when something went.
                const bool any = (side == kStemLeftSide ? stem->m_nLeft : stem->m_nRight) > 0;
                stem->RemoveSide(side);
                model.RemoveIf(side == kStemLeftSide);
                // The order table lists what is left, in array order.
                if (any && stem->m_nNotes > 0) {
                    EXPECT_EQ(stem->m_pOrder[stem->m_nNotes - 1], &stem->m_Note[stem->m_nNotes - 1]) << what;
                }
                break;
            }
            case 2: {
                const int hollow = static_cast<int>(random() % 2);
                stem->RemoveHeadsByFill(hollow);
                // The two flags run opposite ways: hollow 0 removes the filled heads, which the
                // model wants as true.
                model.RemoveFill(hollow == 0);
                break;
            }
            case 3: { // a head-only head, below the right heads so the group stays in order
                // AddHeadOnly appends to the right group, which has to stay in falling order for
                // the merge. Starting from the lowest right head and going down 0 or 1 keeps that:
                // with R131 R127 the new head is at 127 or 126. 140 serves when there is no right
                // head.
                int pos = 140;
                for (const Head& h : model.heads())
                    if (!h.left)
                        pos = std::min(pos, h.pos);
                pos -= static_cast<int>(random() % 2);
                Head head{false, false, pos}; // made as InitFromRect makes it: hollow
                // A run starts with up to 10 heads and may add one in each of 12 steps, so the 16
                // slots can fill up.
                if (stem->m_nNotes == kStemNoteSlots) {
                    EXPECT_THROW(stem->AddHeadOnly(pos, HeadRect(head)), CLocExc_NoEmptyNote) << what;
                } else {
                    stem->AddHeadOnly(pos, HeadRect(head));
                    model.heads().push_back(head);
                }
                break;
            }
            default:
                // The whole order table is compared right after this call, since the other edits
                // are not all expected to rebuild it.
                stem->OrderNoteHeads();
                EXPECT_EQ(Order(*stem), model.Order()) << what;
                break;
            }
            CheckInvariants(*stem, model, what);
            // A failed ASSERT returns from CheckInvariants alone, so the test has to stop itself
            // here; once record and model differ, later steps would just repeat the failure.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace
