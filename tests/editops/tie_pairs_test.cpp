// Tie pairs removed across a page break, tie records inserted by the tie
// byte, beam groups re-stemmed in the mode of their direction, and the
// insert tone asked of the score object.

#include "editops/note_entry_fixture.h"
#include "editops/tie_pairs.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

// Stores the id low byte first in bytes 16 and 17, so 3 becomes 3, 0 and 0x0102 would become 2, 1.
// The test gives both halves of a tie the same id, the one it then passes to RemoveTiePair.
void setTiePairId(std::uint8_t* record, int id)
{
    record[16] = static_cast<std::uint8_t>(id);
    record[17] = static_cast<std::uint8_t>(id >> 8);
}

// Records the beam layouts it is asked for.
class RecordingBeamLayout : public IScorePlacement
{
public:
    int PlaceTempoMark(IScoreHost&, int, int offset, int, bool) override { return offset; }
    int PlaceChordDiagram(IScoreHost&, int, int offset, int, bool, bool) override
    {
        return offset;
    }
    int PlaceMarkSymbol(IScoreHost&, std::uint32_t, int offset) override { return offset; }
    // Only this call is recorded. It returns the stem it was given, and the other overrides
    // likewise hand back their offset unchanged.
    int LayoutBeamGroup(IScoreHost&, int stem, int mode, int row) override
    {
        m_aCalls.push_back({stem, mode, row});
        return stem;
    }
    struct Call {
        int stem;
        int mode;
        int row;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> m_aCalls;
};

// Differs from TestScoreHost only in answering that the insert tone is on, so a difference in the
// entered heads comes from that answer.
class ToneHost : public TestScoreHost
{
public:
    using TestScoreHost::TestScoreHost;
    bool IsInsertToneOn() const override { return true; }
};

} // namespace

TEST(TiePairs, ATieWhoseEndStartsTheNextPageGoesWhole)
{
    TestScore score({.pages = 2});
    TestScoreHost host(score);
    HostLookupScope lookup(host, score.context);
    GiveStaffTables(score, 1);
    SetCurrentScoreHeader(score.header);
    std::vector<int> notes;
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(score.SelectStave(0, 0, page, 0, 0));
        StaveWriter writer(score.context, 0);
        NotePlan head;
        // Only the first page's head asks the writer for a tie start; the second page gets its tie
        // end as a separate record below.
        head.tieStart = page == 0;
        StemPlan plan;
        plan.notes = {head};
        const int chord = writer.Chord(200, {plan});
        // The first head lies behind the chord's 24 bytes and the stem's 36. The note itself takes
        // 18, so note + 18 is the record after it.
        const int note = chord + 24 + 36;
        notes.push_back(note);
        if (page == 0) {
            // Byte 11 is made nonzero on both pages, so the zero expected at the end shows that
            // the removal cleared it.
            writer.At(note)[11] = 0xA0;
            setTiePairId(writer.At(note + 18), 3);
        } else {
            writer.At(note)[11] = 0x0B;
            setTiePairId(writer.At(writer.Record(OT_TIE_END)), 3);
        }
    }
    // The loop left cursor 0 on the second page. It goes back to the first page and onto a note,
    // giving the removal a position that it has to restore.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    SetChordStemNote(score.context, 0, notes[0] - 60, notes[0] - 36, notes[0]);
    EXPECT_EQ(RemoveTiePair(score.context, 3), 1);
    // Cursor 0 is back on its stave and its note.
    EXPECT_EQ(GetPageIndex(score.context, 0), 0);
    EXPECT_EQ(GetCurrentNote(score.context, 0), notes[0]);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(score.SelectStave(0, 0, page, 0, 0));
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        const int note = notes[static_cast<std::size_t>(page)];
        EXPECT_EQ(stream[note + 11], 0);
        // With the tie record gone on either page, the stave's end record directly follows the
        // note.
        EXPECT_TRUE(HasTag(stream + note + 18, "send"));
    }
}

TEST(TiePairs, TheTieByteChoosesTheRecord)
{
    NoteSystem f;
    const int chord = f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {132})});
    const int note = chord + 24 + 36;
    f.Select(0);
    // Each tie goes in behind what already follows the note: the first at note + 18, the second 42
    // bytes further on, past the first record, whose length byte reads 42. An offset that is a
    // chord and not a note gives 0xFFFF.
    EXPECT_EQ(InsertTieAfter(note, 0x0F), note + 18);
    EXPECT_TRUE(HasTag(f.At(note + 18), "tie-"));
    EXPECT_EQ(InsertTieAfter(note, 0x10), note + 18 + 42);
    EXPECT_TRUE(HasTag(f.At(note + 18 + 42), "tieb"));
    EXPECT_EQ(f.At(note + 18)[4], 42);
    EXPECT_EQ(InsertTieAfter(chord, 0x10), 0xFFFF);
}

TEST(TiePairs, ABeamGroupIsReStemmedInTheModeOfItsDirection)
{
    NoteSystem f;
    RecordingBeamLayout layout;
    // The layout is a local object, so the previous placement is put back before the test ends;
    // otherwise the global pointer would outlive it.
    IScorePlacement* previous = SetScorePlacement(&layout);
    // Direction -1 asks for mode 2 and 1 for mode 3; 0 and the out-of-range 7 both fall back to
    // mode 1.
    f.host.SetStem(40, -1);
    f.host.SetStem(40, 1);
    f.host.SetStem(40, 0);
    f.host.SetStem(40, 7);
    SetScorePlacement(previous);
    using Call = RecordingBeamLayout::Call;
    EXPECT_EQ(layout.m_aCalls,
              (std::vector<Call>{{40, 2, 0}, {40, 3, 0}, {40, 1, 0}, {40, 1, 0}}));
}

TEST(TiePairs, TheInsertToneMarksEnteredAndAddedHeads)
{
    NoteSystem f;
    EXPECT_FALSE(f.host.IsInsertToneOn());
    ToneHost tone(f.score);
    HostLookupScope lookup(tone, f.context());
    const int chord = f.Insert(200, 132, NoteSystem::Note());
    f.Select(0);
    // Adds a second head to the same chord, at 128 beside the one at 132. The chord's offset is
    // returned unchanged, and the loop below then checks both heads.
    ASSERT_EQ(AddNoteToChordAt(f.context(), NoteSystem::PageAt(200, 128), 0), chord);
    for (int offset : f.Offsets(0, OT_NOTE))
        EXPECT_EQ(f.At(offset)[15] & 0x01, 0x01);
}
