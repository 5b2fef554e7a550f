/*
 * Tests the links that join two single notes by a glissando: finding the partner, adding, removing
 * and repairing the link, and measuring the line drawn for it. A small score is written from
 * layout strings, and each note is later reached by its letter, which stands for a page, a system
 * and an offset in that stave's stream. The searches and edits return 256 for a partner in the
 * same system, 128 for one in the next or previous system, 64 for one across a page, and 0 for
 * none. The link itself is one byte in each of the two stems, so most tests end by reading both
 * bytes.
 */
#include "support/stave_stream_fixture.h"
#include "store/stem_cursor.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{

// A score of two pages of two systems of one stave (all showing part 0).
// Each stave is written from a string: 'A', 'B', 'P', 'N' a single note of
// voice 0 (named, or not), 'C' a chord of two notes, 'R' a rest, 'G' a grace
// note, 'V' a single note of voice 1, '|' a barline.
struct GlissandoScore {
    TestScore score{{.pages = 2, .systems = 2, .staves = 1}};
    // The host is built from the score, so it has to stay declared after it; members are
    // initialised in the order of declaration.
    TestScoreHost host{score};
    struct Place {
        int page;
        int system;
        int stem;
    };
    // Filled by Write and keyed by the layout letter. A letter used twice in one score keeps only
    // its last place, so each note a test wants to reach needs a letter of its own.
    std::map<char, Place> named;

    GlissandoScore() { GiveStaffTables(score, 1); }

    void Write(int page, int system, const std::string& layout)
    {
        EXPECT_TRUE(score.SelectStave(0, 0, page, system, 0));
        StaveWriter writer(score.context, 0);
        int x = 100;
        for (char c : layout) {
            // Each character moves on by 100, barlines too, and the first one stands at 200. In
            // "A|B" the notes are therefore at 200 and 400, which the test of the line's rectangle
            // relies on.
            x += 100;
            if (c == '|') {
                writer.Barline(x);
                continue;
            }
            StemPlan stem;
            stem.notes.assign(c == 'C' ? 2 : c == 'R' ? 0 : 1, NotePlan{});
            stem.voice = c == 'V' ? 1 : 0;
            const int chord = writer.Chord(x, {stem}, c == 'G');
            // The stem lies 24 bytes after the start of its chord. Barlines never get here, so
            // they have no entry in the map.
            named[c] = {page, system, chord + 24};
        }
        ResetCursor(score.context, 0);
    }

    // A stem cursor on a named stem, in ScoreCursor `cursor`.
    CStemCursor At(char name, int cursor = 0)
    {
        // An offset means something only in the stream of its own stave, so the cursor is moved to
        // that stave before the stem cursor is made. This moves the shared score cursor for
        // everything else that uses it. A letter that was not written makes the map lookup throw.
        const Place& p = named.at(name);
        EXPECT_TRUE(score.SelectStave(cursor, 0, p.page, p.system, 0));
        return CStemCursor(&host, cursor, p.stem);
    }
    std::uint8_t& Link(char name)
    {
        // Cursor 2 is used so that looking at a link does not move cursor 0, whose position some
        // tests check afterwards.
        const Place& p = named.at(name);
        EXPECT_TRUE(score.SelectStave(2, 0, p.page, p.system, 0));
        // Byte 28 of the stem holds the link. The result refers to the stream itself, so assigning
        // to it changes the score.
        return GetObjectStream(score.context, 2)[p.stem + 28];
    }
};

} // namespace

TEST(Glissando, PartnersAreFoundAcrossOneBarlineTheSystemAndThePage)
{
    struct Stave {
        int page;
        int system;
        const char* layout;
    };
    struct Row {
        const char* name;
        std::vector<Stave> staves;
        int forward; // from A
        char forwardPartner;
        int backward; // from B; -1: no B
        char backwardPartner;
    };
    // One barline may be crossed on each side of a system break: "A|" followed by "|B" still gives
    // 128, while "A||" followed by "B" gives 0. The search stops at the first single note of voice
    // 0, so from A it finds N and not the B behind it. The last row starts in the last system of
    // the last page.
    const Row rows[] = {
        {"one barline between", {{0, 0, "A|B"}}, 256, 'B', 256, 'A'},
        {"two barlines between", {{0, 0, "A||B"}}, 0, 0, 0, 0},
        {"a voice-1 note between", {{0, 0, "AVB"}}, 256, 'B', 256, 'A'},
        {"into the next system", {{0, 0, "A|"}, {0, 1, "|B"}}, 128, 'B', 128, 'A'},
        {"onto the next page", {{0, 1, "A|"}, {1, 0, "B"}}, 64, 'B', 64, 'A'},
        {"a barline before the system's end", {{0, 0, "A||"}, {0, 1, "B"}}, 0, 0, 0, 0},
        {"the first note of the next system decides",
         {{0, 0, "A"}, {0, 1, "|N|B"}},
         128,
         'N',
         256,
         'N'},
        {"no later system", {{1, 1, "A"}}, 0, 0, -1, 0},
    };
    for (const Row& row : rows) {
        GlissandoScore g;
        for (const Stave& stave : row.staves)
            g.Write(stave.page, stave.system, stave.layout);
        CStemCursor forward = g.At('A');
        EXPECT_EQ(forward.FindNextGlissandoPartner(), row.forward) << row.name;
        if (row.forwardPartner != 0) {
            const GlissandoScore::Place& partner = g.named[row.forwardPartner];
            // A successful search leaves the stem cursor on the partner and score cursor 0 on the
            // partner's page and system.
            EXPECT_EQ(forward.GetPos(), partner.stem) << row.name;
            EXPECT_EQ(GetPageIndex(g.score.context, 0), partner.page) << row.name;
            EXPECT_EQ(GetSystemIndex(g.score.context, 0), partner.system) << row.name;
        }
        if (row.backward < 0)
            continue;
        // Selects B's stave afresh, since the forward search may have left cursor 0 in another
        // system.
        CStemCursor backward = g.At('B');
        EXPECT_EQ(backward.FindPrevGlissandoPartner(), row.backward) << row.name;
        if (row.backwardPartner != 0) {
            EXPECT_EQ(backward.GetPos(), g.named[row.backwardPartner].stem) << row.name;
        }
    }
}

TEST(Glissando, OnlySingleNotesOfChordsCanBeLinked)
{
    struct Row {
        const char* name;
        const char* layout;
    };
    // In the first three rows the unsuitable stem is where the link would start, in the last two
    // where it would end.
    const Row rows[] = {{"from a chord of two notes", "CN"},
                        {"from a rest", "RN"},
                        {"from a grace note", "GN"},
                        {"to a chord of two notes", "NC"},
                        {"to a rest", "NR"}};
    for (const Row& row : rows) {
        GlissandoScore g;
        g.Write(0, 0, row.layout);
        const char first = row.layout[0];
        CStemCursor cursor = g.At(first);
        EXPECT_EQ(cursor.AddGlissando(), 0) << row.name;
        // Both stems are checked, as a refused link must not leave one half behind.
        EXPECT_EQ(g.Link(first), 0) << row.name;
        EXPECT_EQ(g.Link(row.layout[1]), 0) << row.name;
    }
}

TEST(Glissando, AddingLinksBothStemsInOneEditAndRefreshesTheMeasure)
{
    GlissandoScore g;
    g.Write(0, 0, "A|B");
    // The recorder is handed to nothing, so it has to exist before the edit for the refresh to
    // reach it.
    RecordingMidiLink midi;
    CStemCursor a = g.At('A');
    EXPECT_EQ(a.AddGlissando(), 256);
    EXPECT_EQ(g.Link('A'), kGlissandoStart);
    EXPECT_EQ(g.Link('B'), kGlissandoEnd);
    EXPECT_EQ(a.GetLinkState(), 1);
    EXPECT_EQ(g.host.m_aEdits, (std::vector<int>{256, 1}));
    ASSERT_EQ(midi.m_aRefreshedMeasures.size(), 1u);
    // A single refresh is expected although a barline parts the two notes, and it carries the
    // offset of A's stem, negated.
    EXPECT_EQ(midi.m_aRefreshedMeasures[0], std::make_pair(0, -g.named['A'].stem));
    EXPECT_EQ(g.At('B').HasLinkedPartner(), 256);
}

TEST(Glissando, ANewLinkReplacesTheLinksItsNotesHadBefore)
{
    GlissandoScore g;
    g.Write(0, 0, "PABN");
    // This makes the pairs P-A and B-N. Linking A to B then turns A from an end into a start and B
    // from a start into an end, so P and N would keep links without a partner if they were not
    // cleared too.
    g.At('P').AddGlissando();
    g.At('B').AddGlissando();
    ASSERT_EQ(g.Link('A'), kGlissandoEnd);
    ASSERT_EQ(g.Link('B'), kGlissandoStart);
    EXPECT_EQ(g.At('A').AddGlissando(), 256);
    EXPECT_EQ(g.Link('P'), 0);
    EXPECT_EQ(g.Link('A'), kGlissandoStart);
    EXPECT_EQ(g.Link('B'), kGlissandoEnd);
    EXPECT_EQ(g.Link('N'), 0);
}

TEST(Glissando, RemovingClearsBothEnds)
{
    GlissandoScore g;
    g.Write(0, 0, "A");
    g.Write(0, 1, "B");
    g.At('A').AddGlissando();
    ASSERT_EQ(g.Link('B'), kGlissandoEnd);
    // Removal is started from the end of the pair, so it has to look back into the system before
    // to clear the start as well.
    EXPECT_EQ(g.At('B').RemoveGlissando(true), 128);
    EXPECT_EQ(g.Link('A'), 0);
    EXPECT_EQ(g.Link('B'), 0);
    EXPECT_EQ(g.At('B').RemoveGlissando(true), 0) << "no link left";
}

TEST(Glissando, RepairClearsLinksThatAreNotAnswered)
{
    struct Row {
        const char* name;
        std::uint8_t a, b; // links before
        char repaired;     // the stem repaired
        std::uint8_t aAfter, bAfter;
    };
    // A pair is kept only when a start faces an end. In the row with two starts, repairing A
    // clears B's byte too.
    const Row rows[] = {
        {"a pair", kGlissandoStart, kGlissandoEnd, 'A', kGlissandoStart, kGlissandoEnd},
        {"a start without end", kGlissandoStart, 0, 'A', 0, 0},
        {"a start facing a start", kGlissandoStart, kGlissandoStart, 'A', 0, 0},
        {"an end without start", 0, kGlissandoEnd, 'B', 0, 0},
        {"an end of a pair", kGlissandoStart, kGlissandoEnd, 'B', kGlissandoStart, kGlissandoEnd},
    };
    for (const Row& row : rows) {
        GlissandoScore g;
        g.Write(0, 0, "AB");
        // The bytes are written directly, because adding a glissando sets both ends and could not
        // make these broken pairs.
        g.Link('A') = row.a;
        g.Link('B') = row.b;
        g.At(row.repaired).RepairGlissando();
        EXPECT_EQ(g.Link('A'), row.aAfter) << row.name;
        EXPECT_EQ(g.Link('B'), row.bAfter) << row.name;
    }
}

TEST(Glissando, TheWorkCursorIsPutBackAndAStemInItIsServedFromCursorZero)
{
    GlissandoScore g;
    g.Write(0, 1, "A");
    g.Write(1, 0, "B");
    // Cursor 0 is parked on the last system, where neither note lies. If the search borrows it and
    // does not put it back, the last two checks fail.
    ASSERT_TRUE(g.score.SelectStave(0, 0, 1, 1, 0));
    CStemCursor a = g.At('A', kWorkCursor);
    EXPECT_EQ(a.AddGlissando(), 64);
    EXPECT_EQ(g.Link('B'), kGlissandoEnd);
    EXPECT_EQ(a.GetCursor(), kWorkCursor);
    EXPECT_EQ(GetPageIndex(g.score.context, kWorkCursor), 0);
    EXPECT_EQ(GetSystemIndex(g.score.context, kWorkCursor), 1);
    EXPECT_EQ(GetPageIndex(g.score.context, 0), 1) << "cursor 0 is back where it was";
    EXPECT_EQ(GetSystemIndex(g.score.context, 0), 1);
}

TEST(Glissando, AnchorsSitAtTheStemsTip)
{
    struct Row {
        const char* name;
        std::uint8_t link;
        std::uint8_t direction;
        SPoint anchor;
    };
    // The stem's box: (100, 10) to (110, 40).
    const Row rows[] = {{"start, stem down", kGlissandoStart, kStemDown, {110, 10}},
                        {"end, stem up", kGlissandoEnd, kStemUp, {100, 40}},
                        {"no link, no direction", 0, 0, {-1, 25}}};
    for (const Row& row : rows) {
        GlissandoScore g;
        EXPECT_TRUE(g.score.SelectStave(0, 0, 0, 0, 0));
        StaveWriter writer(g.score.context, 0);
        StemPlan stem;
        stem.direction = row.direction;
        stem.box = {100, 10, 110, 40};
        const int chord = writer.Chord(100, {stem});
        writer.At(chord + 24)[28] = row.link;
        const CStemCursor cursor(&g.host, 0, chord + 24);
        const SPoint anchor = cursor.GetGlissandoAnchor();
        EXPECT_EQ(anchor.x, row.anchor.x) << row.name;
        EXPECT_EQ(anchor.y, row.anchor.y) << row.name;
    }
    // A stem cursor that was never placed gives the same -1 as a stem without a link.
    CStemCursor none;
    EXPECT_EQ(none.GetGlissandoAnchor().x, -1);
}

TEST(Glissando, TheLineSpansFromTheStemToThePartnerOrToTheEndOfTheStaffLines)
{
    // The line itself is drawn and measured with the staff drawing
    // (tests/view/seam_drawing_test.cpp).
    GlissandoScore g;
    // A is written at 200, B at 400 and P at 600, while P's partner N is in the next system. The
    // line from A ends at B's 400; the line from P has no partner beside it and runs to the end of
    // the staff lines.
    g.Write(0, 0, "A|B|P");
    g.Write(0, 1, "N");
    g.At('A').AddGlissando();
    g.At('P').AddGlissando();

    LRect rect;
    EXPECT_EQ(g.At('A').GetGlissandoRect(rect), 1);
    EXPECT_EQ(rect.left, 210);
    EXPECT_EQ(rect.right, 400);
    EXPECT_EQ(g.At('P').GetGlissandoRect(rect), 1);
    EXPECT_EQ(rect.right, 2330 - 100) << "in stave coordinates";
    // With B's byte cleared, A's start is no longer answered. The call must then give 0 and also
    // overwrite the rectangle left over from P.
    g.Link('B') = 0;
    EXPECT_EQ(g.At('A').GetGlissandoRect(rect), 0) << "the partner does not link back";
    EXPECT_EQ(rect.left, -1);
}
