// The text tool under each mode: a new text opens for typing in Change mode,
// a click beside any text goes back to Insert, a click on a text opens it,
// and Delete by Group takes it away.

#include "editing/edit_mode.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "notation_tools/text_tool.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

struct CountingTextServices : ITextToolServices {
    void EndTextEdit() override { ++m_nEnded; }
    void ReloadToolCursor() override { ++m_nCursorReloads; }
    int m_nEnded = 0;
    int m_nCursorReloads = 0;
};

struct TextScore {
    TextScore() : store(ScoreShape{}), score(store.header, store.context)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        // In page units the staff runs from 100 to 1300 and from 600 to 1000. A page point becomes
        // a stave point by taking off 100 and 600, so the first test's click at (400, 300) lies at
        // (300, -300), above the staff.
        GetStaveHeader(store.context, 0)->m_rcStaff = {100, 600, 1300, 1000};
    }
    // Walks the stave's records from offset 0, stepping by the length byte at offset 4 of each,
    // and gives the offset of the first one with the tag, or -1 once the used bytes are passed.
    int Find(const char* tag)
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        for (int at = 0; at < StaveHeaderOf(block)->m_nUsed; at += StaveStreamOf(block)[at + 4])
            if (std::memcmp(StaveStreamOf(block) + at, tag, 4) == 0)
                return at;
        return -1;
    }
    // The order of these members matters: score is built from store's header and context, and tool
    // from score and services, so each must be declared after what it uses.
    TestScore store;
    CScore score;
    RecordingMidiLink midi;
    CountingTextServices services;
    CTextTool tool{score, score.Interaction(), services};
};

struct ModeWord {
    // Reads the shared mode word before replacing it; the initialiser runs ahead of the body. The
    // destructor writes the old word back, even if the tool changed the mode meanwhile. Copying is
    // deleted because a copy would restore the word a second time.
    explicit ModeWord(std::uint32_t word) : m_dwSaved(EditModeWord()) { SetEditModeWord(word); }
    ~ModeWord() { SetEditModeWord(m_dwSaved); }
    ModeWord(const ModeWord&) = delete;
    ModeWord& operator=(const ModeWord&) = delete;
    std::uint32_t m_dwSaved;
};

} // namespace

TEST(TextTool, ANewTextOpensInChangeModeAndAClickBesideReturnsToInsert)
{
    TextScore s;
    const ModeWord insert(kModeInsert);
    EXPECT_EQ(s.tool.ToolText({400, 300, 400, 300}, nullptr), 3);
    const int text = s.Find("text");
    ASSERT_GE(text, 0);
    EXPECT_EQ(EditModeWord() & (kModeInsert | kModeChange), kModeChange);
    EXPECT_EQ(s.services.m_nCursorReloads, 1);
    const CTextEditor& editor = s.score.Interaction().TextEditor();
    EXPECT_TRUE(editor.IsEditing());
    EXPECT_EQ(editor.m_nObject, text) << "the caret is in the new text";
    EXPECT_EQ(s.midi.m_aRefreshedMeasures.size(), 1u);

    // Beside any text: back to Insert.
    EXPECT_EQ(s.tool.ToolText({1000, 900, 1000, 900}, nullptr), 3);
    EXPECT_EQ(EditModeWord() & (kModeInsert | kModeChange), kModeInsert);
    EXPECT_EQ(s.services.m_nEnded, 2) << "each click first ends the typing";
}

TEST(TextTool, ChangeOpensTheTextUnderTheClickAndDeleteRemovesIt)
{
    TextScore s;
    StaveWriter writer(s.store.context, 0);
    const int text = writer.Record(OT_TEXT, {300, -300, 600, -200});
    {
        const ModeWord change(kModeChange);
        // The click is spelled as stave origin plus stave point: (400, -250) lies inside the
        // text's box of 300 to 600 by -300 to -200.
        EXPECT_EQ(s.tool.ToolText({100 + 400, 600 - 250, 100 + 400, 600 - 250}, nullptr), 3);
        EXPECT_TRUE(s.score.Interaction().TextEditor().IsEditing());
        EXPECT_EQ(s.score.Interaction().TextEditor().m_nObject, text);
        EXPECT_EQ(EditModeWord() & kModeInsert, 0u) << "Change mode stays";
        // EndTextEdit merely counts here, so the test itself lets go of the text and ends the
        // score's edit before it turns to deleting.
        s.score.Interaction().TextEditor().m_nObject = -1;
        s.score.EndEdit(true);
    }
    const ModeWord remove(kModeDeleteGroup);
    EXPECT_EQ(s.tool.ToolText({100 + 400, 600 - 250, 100 + 400, 600 - 250}, nullptr), 3);
    EXPECT_LT(s.Find("text"), 0);
    EXPECT_EQ(s.tool.ToolText({100 + 400, 600 - 250, 100 + 400, 600 - 250}, nullptr), 0)
        << "nothing left to delete";
}

TEST(TextTool, AssignRecordTextTakesTheStringOrNone)
{
    // The value 7 is there to show that neither call touches anything but the string.
    RecordText record{7, "old"};
    const std::string text = "la";
    AssignRecordText(record, &text);
    EXPECT_EQ(record.m_strText, "la");
    AssignRecordText(record, nullptr);
    EXPECT_EQ(record.m_strText, "");
    EXPECT_EQ(record.m_nValue, 7);
}
