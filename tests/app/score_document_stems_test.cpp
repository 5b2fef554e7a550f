// The document's commands on the selected stems: Swap Stems changes the
// selected chord as one undoable edit and clears the selection; a voice
// item gives the selected stems its voice, or with none selected becomes
// the voice of the notes to come; Vertical Alignment and Split Voices are
// offered with a selection and change it as one undoable edit.

#include "score_document_fixture.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kSwapStems = 61472;
constexpr int kUndo = 57643;
constexpr int kThirdVoice = 302;
constexpr int kVerticalAlignment = 32901;
constexpr int kSplitVoices = 32936;

struct StemDocument : ScoreDocumentFixture {
    StemDocument()
    {
        ScoreContext* context = Context();
        EXPECT_NE(SelectPage(context, 0, 0), 0);
        EXPECT_NE(SelectSystem(context, 0, 0), 0);
        EXPECT_NE(SelectStave(context, 0, 0), 0);
        StaveWriter writer(context, 0);
        StemPlan upper;
        upper.box = {600, 0, 612, 30};
        StemPlan lower;
        lower.box = {620, 60, 630, 100};
        lower.direction = kStemDown;
        chord = writer.Chord(600, {upper, lower});
    }
    StemRecord* Stem(int n)
    {
        StaveWriter writer(Context(), 0);
        return reinterpret_cast<StemRecord*>(writer.At(chord + 24 + n * (36 + 18)));
    }
    // The first system selected, as a click on its margin marks it.
    void MarkSystem()
    {
        ScoreCursor* cursor = GetScoreCursor(Context(), 0);
        cursor->m_pSystem->m_abKept[0] |= kNodeSelected;
        cursor->m_pPage->m_abKept[0] |= kHoldsSelection;
    }
    int chord = -1;
};

} // namespace

TEST(ScoreDocumentStems, SwapStemsIsOneUndoableEditOfTheSelection)
{
    StemDocument d;
    EXPECT_TRUE(d.Run(kSwapStems)) << "nothing selected: nothing happens";
    EXPECT_EQ(d.Stem(0)->m_Header.m_rcBox.left, 600);
    d.MarkSystem();
    ASSERT_TRUE(d.Run(kSwapStems));
    EXPECT_EQ(d.Stem(0)->m_Header.m_rcBox.left, 620);
    EXPECT_EQ(d.Stem(1)->m_Header.m_rcBox.left, 600);
    EXPECT_EQ(GetScoreCursor(d.Context(), 0)->m_pSystem->m_abKept[0] & kNodeSelected, 0)
        << "the selection is cleared";
    ASSERT_TRUE(d.Run(kUndo));
    ASSERT_NE(SelectStave(d.Context(), 0, 0), 0);
    EXPECT_EQ(d.Stem(0)->m_Header.m_rcBox.left, 600) << "undone";
}

TEST(ScoreDocumentStems, AVoiceItemGivesTheSelectedStemsItsVoiceOrChoosesIt)
{
    StemDocument d;
    CScore& score = *d.doc.GetModel().GetScore();
    ASSERT_TRUE(d.Run(kThirdVoice));
    EXPECT_EQ(score.ChosenVoice(), 3) << "nothing selected: the voice to come";
    EXPECT_EQ(d.Stem(0)->m_bVoice, 0);
    score.ChooseVoice(1);
    d.MarkSystem();
    ASSERT_TRUE(d.Run(kThirdVoice));
    EXPECT_EQ(d.Stem(0)->m_bVoice, 0x42);
    EXPECT_EQ(d.Stem(1)->m_bVoice, 0x42);
    EXPECT_EQ(score.ChosenVoice(), 1);
}

TEST(ScoreDocumentStems, VerticalAlignmentAndSplitVoicesAreOfferedWithASelection)
{
    StemDocument d;
    for (const int id : {kVerticalAlignment, kSplitVoices})
        EXPECT_FALSE(d.State(id).IsEnabled()) << id;
    d.MarkSystem();
    for (const int id : {kVerticalAlignment, kSplitVoices})
        EXPECT_TRUE(d.State(id).IsEnabled()) << id;
}

TEST(ScoreDocumentStems, VerticalAlignmentSplitsTheSelectedChordAsOneUndoableEdit)
{
    StemDocument d;
    const auto chords = [&] {
        StaveWriter writer(d.Context(), 0);
        int count = 0;
        for (int at = 0; at < GetStaveHeader(d.Context(), 0)->m_nLastObject;
             at += GetObjectSize(writer.At(at)))
            count += HasTag(writer.At(at), "vrte") ? 1 : 0;
        return count;
    };
    ASSERT_EQ(chords(), 1);
    // The lower stem marked, its stave selected: the chord splits in two.
    d.Stem(1)->m_Header.m_bFlags |= kObjSelected;
    GetScoreCursor(d.Context(), 0)->m_pStave[0] |= kNodeSelected;
    ASSERT_TRUE(d.Run(kVerticalAlignment));
    ASSERT_NE(SelectStave(d.Context(), 0, 0), 0);
    EXPECT_EQ(chords(), 2);
    ASSERT_TRUE(d.Run(kUndo));
    ASSERT_NE(SelectStave(d.Context(), 0, 0), 0);
    EXPECT_EQ(chords(), 1) << "undone";
}
