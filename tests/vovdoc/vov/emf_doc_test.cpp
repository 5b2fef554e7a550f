#include "store/score_access.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/records/staff_records.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "vov_test_support.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <functional>
#include <gtest/gtest.h>

TEST(EmfDoc, AVersionOfAnOpenDocumentHasItsScoreObjectAsHost)
{
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    EXPECT_EQ(FindScoreHostOfContext(GetActiveScoreContext(doc.GetHeader())),
              static_cast<IScoreHost*>(doc.GetScore()));
    EXPECT_EQ(FindScoreHostOfContext(nullptr), nullptr);
}

// Looking a score up never changes which score the store works on, whether
// the lookup finds one or not.
TEST(EmfDoc, LookupsLeaveTheCurrentScoreAsTheyFoundIt)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    ScoreContext* a = GetActiveScoreContext(first.GetHeader());
    ScoreContext* b = GetActiveScoreContext(second.GetHeader());
    ScoreContext unknown{};

    struct Row {
        const char* name;
        std::function<void()> lookup;
    };
    const Row rows[] = {
        {"the first document", [&] { EXPECT_EQ(FindDocOfScoreContext(a), &first); }},
        {"the second document", [&] { EXPECT_EQ(GetScoreOfContext(b), second.GetScore()); }},
        {"no document", [&] { EXPECT_EQ(FindDocOfScoreContext(&unknown), nullptr); }},
        {"a drum track", [&] { EXPECT_EQ(GetDrumTrackOfContext(b), &second.m_DrumTrack); }},
        {"a host", [&] { EXPECT_NE(FindScoreHostOfContext(a), nullptr); }},
    };
    for (ScoreHeader* current : {first.GetHeader(), second.GetHeader(), (ScoreHeader*)nullptr}) {
        for (const Row& row : rows) {
            SetCurrentScoreHeader(current);
            row.lookup();
            EXPECT_EQ(GetCurrentScoreHeader(), current) << row.name;
        }
    }
}

// Closing a document keeps the score the user works on current; closing the
// current one leaves none current, never a freed one.
TEST(EmfDoc, ClosingADocumentKeepsAnotherCurrentScore)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    SetCurrentScoreHeader(first.GetHeader());
    second.DeleteContents();
    EXPECT_EQ(GetCurrentScoreHeader(), first.GetHeader());
    first.DeleteContents();
    EXPECT_EQ(GetCurrentScoreHeader(), nullptr);
}

TEST(EmfDoc, AScopedScoreIsCurrentOnlyWithinTheScope)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    SetCurrentScoreHeader(first.GetHeader());
    {
        const CCurrentScoreScope scope(second.GetHeader());
        EXPECT_EQ(GetCurrentScoreHeader(), second.GetHeader());
    }
    EXPECT_EQ(GetCurrentScoreHeader(), first.GetHeader());
    {
        // The score that was current is closed inside the scope.
        const CCurrentScoreScope scope(second.GetHeader());
        first.DeleteContents();
    }
    EXPECT_EQ(GetCurrentScoreHeader(), nullptr);
}

// A score read from a file is bound and named after it, and each of its
// staves is registered with the binding as a new stave is: two voice events
// (begin at offset 0, end at 18) for its position and staff id, the handles
// kept in the "sbeg" and "send" records, the bar map rebuilt; closing the
// document drops the binding.
TEST(EmfDoc, AReopenedScoreRegistersEveryStaveWithItsBinding)
{
    TempFolder folder;
    const std::string path = folder.path + "/Two.vov";
    {
        SampleScore sample({.scoreParts = 2, .pages = 1, .systems = 2, .staves = 2});
        WriteFileBytes(path, WriteToBytes(sample.score));
    }
    RecordingMidiLink link;
    link.m_bBind = true;
    {
        CEMFDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_EQ(link.m_aRenamed.size(), 1u);
        EXPECT_EQ(link.m_aRenamed[0], std::make_pair(path, std::string("Two.vov")));
        ASSERT_EQ(link.m_aEvents.size(), 16u) << "two events for each of 8 staves";
        EXPECT_EQ(link.m_nBarMapRebuilds, 8);
        for (std::size_t i = 0; i < link.m_aEvents.size(); ++i) {
            const VoiceEventRequest& request = link.m_aEvents[i].request;
            const int stave = static_cast<int>(i / 2);
            EXPECT_EQ(link.m_aEvents[i].header, doc.GetHeader());
            EXPECT_EQ(request.m_nRecordOffset, i % 2 == 0 ? 0 : 18) << i;
            EXPECT_EQ(request.m_nScorePart, stave / 4) << i;
            EXPECT_EQ(request.m_nSystem, stave / 2 % 2) << i;
            EXPECT_EQ(request.m_nStave, stave % 2) << i;
            EXPECT_EQ(request.m_nStaffId, stave % 2) << i;
        }

        // The handles stay in the records: a second registration keeps them.
        ScoreContext* context = doc.GetScore()->GetContext();
        ASSERT_TRUE(SelectScorePart(context, 0, 1) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 1) && SelectStave(context, 0, 1));
        const std::uint8_t* stream = StaveStreamOf(GetScoreCursor(context, 0)->m_pStave);
        EXPECT_EQ(reinterpret_cast<const StaveEdgeRecord*>(stream)->m_wMidiHandle, 100 + 14);
        EXPECT_EQ(reinterpret_cast<const StaveEdgeRecord*>(stream + 18)->m_wMidiHandle, 100 + 15);
        EXPECT_EQ(GetIndexAtDepth(context, 0, 3), 1) << "cursor 0 stays where it stood";
    }
    ASSERT_EQ(link.m_aUnbound.size(), link.m_aBound.size());
}

// Without a binding nothing is registered.
TEST(EmfDoc, AnUnboundScoreRegistersNoStaves)
{
    TempFolder folder;
    const std::string path = folder.path + "/One.vov";
    {
        SampleScore sample;
        WriteFileBytes(path, WriteToBytes(sample.score));
    }
    RecordingMidiLink link;
    CEMFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(link.m_aEvents.empty());
    EXPECT_EQ(link.m_aBound.size(), 1u);
}
