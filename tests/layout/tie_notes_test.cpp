// Ties by note: the partner search (its reach of a bar, the same-voice
// flag), a tie made in one system and one across a system break, a note
// that already starts a tie, and two ties whose first notes' hot spots add
// up alike.

#include "layout/tie_notes.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/stem_walks.h"
#include "support/stave_stream_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Builds one-staff streams by hand, runs the partner search and the tie maker on them, and reads
// the resulting bytes back. Notes are named by their stream offset: a helper writes a chord and
// returns the note's offset, a walk is set on that offset, and the walk is handed to the call
// under test. Making a tie inserts records, so offsets and walks behind the insertion go stale and
// have to be shifted or taken again. The last test writes two systems and must select the right
// one before it reads either stream.
struct TieStave : OneStave {
    TieStave()
    {
        GiveStaffTables(score, 1);
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        stave()->m_rcStaff = {100, 200, 2380, 600};
    }
    // A chord of one stem of one note at x; the note's offset.
    int Note(int x, int position, int voice = 0)
    {
        StemPlan plan;
        plan.voice = voice;
        plan.notes = {NotePlan{position}};
        plan.box = {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 12), 400};
        // The chord record takes 24 bytes and the stem record 36, and the note follows them. For a
        // chord at offset 200 the note is at 260. This holds because the plan has one stem and no
        // attachments, which would lie between stem and note.
        return writer.Chord(x, {plan}) + 24 + 36;
    }
    void Barline(int x, int measure)
    {
        const int at = writer.Barline(x);
        // The writer is given no measure number, so it is patched into the finished record.
        reinterpret_cast<BarlineRecord*>(writer.At(at))->m_nMeasure =
            static_cast<std::int16_t>(measure);
    }
    StemWalk WalkAt(int note)
    {
        // The walk is checked to stand on the very note asked for, so a stale offset fails here
        // and not later in the tie code.
        StemWalk walk;
        EXPECT_EQ(walk.Init(&host, 0, note), 1);
        EXPECT_EQ(walk.m_nNote, note);
        return walk;
    }
    std::vector<std::uint8_t> Bytes()
    {
        // A copy is taken, so a snapshot stays comparable after the stream itself is changed. It
        // covers just the used bytes of the stave.
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        return {stream, stream + stave()->m_nUsed};
    }
    // The offsets of the records with the tag, in stream order.
    std::vector<int> Records(const char* tag)
    {
        std::vector<int> found;
        // Byte 4 of a record is its length, which leads to the next one. The loop relies on the
        // closing "send" record to stop.
        for (int at = 0; !HasTag(writer.At(at), "send"); at += writer.At(at)[4])
            if (HasTag(writer.At(at), tag))
                found.push_back(at);
        return found;
    }
    int Id(int offset) { return GetObjectGroupId(writer.At(offset)); }
};

} // namespace

TEST(TiePartner, IsFoundWithinABarAndInTheVoiceAsked)
{
    struct Row {
        const char* name;
        int barlinesBetween;
        int partnerVoice;
        bool sameVoice;
        bool found;
    };
    const Row rows[] = {
        {"the next chord", 0, 0, false, true},
        {"over one barline", 1, 0, false, true},
        {"two bars on: too far", 2, 0, false, false},
        {"another voice will do", 0, 1, false, true},
        {"not with the same-voice flag", 0, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh stave for each row keeps one row's chords and barlines out of the next row's
        // search.
        TieStave s;
        s.Barline(150, 1);
        const int first = s.Note(300, 132);
        // With two barlines they stand at x = 500 and 600 and carry measures 2 and 3, both between
        // the chords at 300 and 900.
        for (int n = 0; n < row.barlinesBetween; ++n)
            s.Barline(500 + 100 * n, 2 + n);
        const int second = s.Note(900, 132, row.partnerVoice);
        StemWalk partner;
        int counters[16] = {};
        EXPECT_EQ(FindTiePartner(s.host, s.WalkAt(first), partner, counters, row.sameVoice),
                  row.found ? 1 : 0);
        // Where no partner is expected, the state the walk is left in is not tested.
        if (row.found) {
            EXPECT_EQ(partner.m_nNote, second);
        }
    }
}

TEST(TieNotes, TiesTwoNotesOfOneStaff)
{
    TieStave s;
    const int first = s.Note(300, 130);
    const int second = s.Note(700, 130);
    StemWalk from = s.WalkAt(first);
    StemWalk to;
    short out[3] = {};
    // The tie's two ends are inserted into the stream here, so from now on offsets behind the
    // first note are old.
    ASSERT_EQ(TieNotes(s.host, from, to, 1, out, false), 1);
    EXPECT_EQ(s.writer.At(first)[11], 0xC0) << "below the notes";
    // The tie's start record is 42 bytes long and goes in before the second note, which moves on
    // by that much. The end record goes in behind the second note and does not move it.
    const int secondNow = second + 42;
    EXPECT_EQ(s.writer.At(secondNow)[11], 0x0C);
    // A note record takes 18 bytes, so the start lies directly behind its note, and the end
    // likewise behind the second.
    EXPECT_EQ(s.Records("tieb"), std::vector<int>{first + 18});
    EXPECT_EQ(s.Records("tie-"), std::vector<int>{secondNow + 18});
    EXPECT_EQ(out[0], first + 18);
    EXPECT_EQ(out[1], secondNow + 18);
    EXPECT_EQ(out[2], -1);
    EXPECT_NE(s.Id(out[0]), 0);
    // The shared id is what pairs the two records, and the check above rules out 0 for it.
    EXPECT_EQ(s.Id(out[0]), s.Id(out[1]));
    EXPECT_EQ(s.writer.At(out[0])[18] & 1, 0) << "no break crossed";
}

TEST(TieNotes, ANoteThatAlreadyStartsATieIsLeftAlone)
{
    TieStave s;
    const int first = s.Note(300, 130);
    s.Note(700, 130);
    // The high four bits of byte 11 belong to a tie that starts at the note, the low four to one
    // that ends there. The byte is set before the snapshot, so the comparison sees just what
    // TieNotes changes.
    s.writer.At(first)[11] = 0x80;
    const std::vector<std::uint8_t> before = s.Bytes();
    StemWalk from = s.WalkAt(first);
    StemWalk to;
    EXPECT_EQ(TieNotes(s.host, from, to, 1, nullptr, false), 1) << "success";
    EXPECT_EQ(s.Bytes(), before) << "and nothing changed";
}

TEST(TieNotes, TiesWhoseFirstNotesAddUpAlikeStayApart)
{
    TieStave s;
    // The second tie's first note lies 50 to the right and a half space
    // (50) higher: its hot spot's x + y is the first one's.
    const int a = s.Note(300, 132);
    const int c = s.Note(350, 133);
    const int b = s.Note(700, 132);
    const int d = s.Note(750, 133);
    StemWalk fromA = s.WalkAt(a);
    StemWalk fromC = s.WalkAt(c);
    // The test is worthless unless the sums agree: x grows by 50 and y shrinks by 50. An id made
    // from x + y alone would then be the same for both ties.
    ASSERT_EQ(fromA.m_nX + fromA.m_nY, fromC.m_nX + fromC.m_nY);
    StemWalk toB = s.WalkAt(b);
    short first[3] = {};
    ASSERT_EQ(TieNotes(s.host, fromA, toB, 1, first, false), 1);
    // Both moved on by the first tie's start; the second also by its end.
    fromC = s.WalkAt(c + 42);
    // The chords stand in the order a, c, b, d. The first tie's start went in before c and its end
    // between b and d, so d has moved by 42 + 42 = 84.
    StemWalk toD = s.WalkAt(d + 84);
    short second[3] = {};
    ASSERT_EQ(TieNotes(s.host, fromC, toD, 1, second, false), 1);
    EXPECT_NE(s.Id(first[0]), s.Id(second[0])) << "each tie an id of its own";
    // The offset of a is still good, since nothing was inserted before it. If both ties had one
    // id, removing by id could take the other tie's records too.
    ASSERT_NE(RemoveTieAt(s.host, a), 0);
    EXPECT_EQ(s.Records("tieb").size(), 1u) << "the other tie keeps its start";
    EXPECT_EQ(s.Records("tie-").size(), 1u) << "and its end";
    EXPECT_EQ(s.writer.At(a)[11], 0);
}

TEST(TieNotes, ATieFromASystemsLastNoteGoesOnInTheNext)
{
    TestScore score({.systems = 2});
    TestScoreHost host(score);
    GiveStaffTables(score, 1);
    for (int system = 0; system < 2; ++system) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, system, 0));
        // The header is reached through cursor 0, so the system has to be selected first. The
        // staves get y from 200 to 600 and from 1000 to 1400.
        GetStaveHeader(score.context, 0)->m_rcStaff = {
            100, static_cast<std::int16_t>(200 + 800 * system), 2380,
            static_cast<std::int16_t>(600 + 800 * system)};
    }
    StemPlan plan;
    plan.notes = {NotePlan{130}};
    plan.box = {2000, 0, 2012, 400};
    // The second system is filled first, so that cursor 0 ends up on the first system, where the
    // tie starts.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
    StaveWriter next(score.context, 0);
    const int clef = next.Record(OT_CLEF, {20, -100, 150, 500});
    plan.box = {400, 0, 412, 400};
    const int partner = next.Chord(400, {plan}) + 60;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(score.context, 0);
    plan.box = {2000, 0, 2012, 400};
    // At x = 2000 this is the last chord of its system, so the partner has to come from the next
    // one.
    const int note = writer.Chord(2000, {plan}) + 60;
    StemWalk from;
    ASSERT_EQ(from.Init(&host, 0, note), 1);
    StemWalk to;
    short out[3] = {};
    ASSERT_EQ(TieNotes(host, from, to, 1, out, false), 1);
    EXPECT_EQ(GetSystemIndex(score.context, 0), 0) << "cursor 0 is put back";
    // Across a break the start leaves 0x90 in the byte, not the 0xC0 of a tie within one system;
    // the partner gets 0x09 instead of 0x0C.
    EXPECT_EQ(writer.At(note)[11], 0x90);
    const auto* start = reinterpret_cast<const VovObject*>(writer.At(out[0]));
    ASSERT_TRUE(HasTag(start, "tieb"));
    EXPECT_EQ(writer.At(out[0])[18] & 1, 1);
    EXPECT_GT(start->m_rcBox.right, 2100);
    // The box is measured from the staff's left edge, so the right edge is 2380 - 100 = 2280.
    EXPECT_LE(start->m_rcBox.right, 2280) << "it ends at the staff's right edge";
    EXPECT_EQ(out[2], 0);

    // The end record lies in the other system's stream, so out[1] means nothing until that stave
    // is selected.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
    EXPECT_EQ(next.At(partner)[11], 0x09);
    const auto* end = reinterpret_cast<const VovObject*>(next.At(out[1]));
    ASSERT_TRUE(HasTag(end, "tie-"));
    EXPECT_EQ(next.At(out[1])[18] & 1, 1);
    EXPECT_EQ(GetObjectGroupId(end), GetObjectGroupId(start));
    // The clef's edge is read from its record after the tie is made, so the check does not depend
    // on the box written above.
    const int clefRight = reinterpret_cast<const VovObject*>(next.At(clef))->m_rcBox.right;
    EXPECT_GE(end->m_rcBox.left, clefRight) << "after the leading signs";
    EXPECT_LT(end->m_rcBox.left, clefRight + 100);
}
