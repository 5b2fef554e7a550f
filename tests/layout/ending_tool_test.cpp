// The ending tools on a barline: a start refused on the row's last barline,
// a completed start asked for its repeats with the tool switched to the end
// tool, a cancelled question, and Delete by Group taking the start away.
// Each change is one committed system edit and one rebuild of the bound MIDI
// document's measures.

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "layout/ending_tool.h"
#include "layout/stave_records.h"
#include "platform/string_table.h"
#include "support/recording_midi_link.h"
#include "support/scripted_message_box.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

class ScriptedRepeats : public IRepeatsQuestion
{
public:
    explicit ScriptedRepeats(int answer) : m_nAnswer(answer) {}
    bool AskRepeats(int& count) override
    {
        m_aShown.push_back(count);
        if (m_nAnswer <= 0)
            return false;
        count = m_nAnswer;
        return true;
    }
    int m_nAnswer;
    std::vector<int> m_aShown;
};

struct EditMode {
    explicit EditMode(std::uint32_t word) : m_dwSaved(EditModeWord()) { SetEditModeWord(word); }
    ~EditMode() { SetEditModeWord(m_dwSaved); }
    EditMode(const EditMode&) = delete;
    EditMode& operator=(const EditMode&) = delete;
    std::uint32_t m_dwSaved;
};

// A placed stave (100, 200)..(2380, 240) with a barline of bar 2 at x 500
// and the row's last barline, of bar 3, at x 2260.
struct EndingStave : PlacedStave {
    int middle = 0;
    int last = 0;
    RecordingMidiLink midi;
    ScriptedMessageBox messages;

    EndingStave()
    {
        writer.Chord(300, {StemPlan{}});
        middle = writer.Barline(500);
        WriteInt16(writer.At(middle), 18, 2);
        writer.Chord(900, {StemPlan{}});
        last = writer.Barline(2260);
        WriteInt16(writer.At(last), 18, 3);
    }
    SPoint on(int offset) const
    {
        const auto* record = reinterpret_cast<const VovObject*>(
            const_cast<EndingStave*>(this)->writer.At(offset));
        return {100 + record->m_rcBox.left + 1, 200 + 20};
    }
    std::vector<std::uint8_t> bytes()
    {
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        return {stream, stream + stave()->m_nUsed};
    }
};

TEST(ToolEnding, AStartOnTheRowsLastBarlineIsRefused)
{
    EditMode mode(kModeInsert);
    EndingStave s;
    ScriptedRepeats repeats(2);
    const std::vector<std::uint8_t> before = s.bytes();
    EXPECT_EQ(ToolEnding(s.host, kEndingStartTool, s.on(s.last), repeats), 0);
    ASSERT_EQ(s.messages.Calls().size(), 1U);
    EXPECT_EQ(s.messages.Calls()[0].textId, 134);
    EXPECT_EQ(s.messages.Calls()[0].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(s.messages.Calls()[0].Text(),
              "This is the last barline in system.\nTry the first barline in next system.");
    EXPECT_TRUE(repeats.m_aShown.empty()) << "the question is not asked";
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(s.host.m_aEdits, (std::vector<int>{128, 0})) << "the edit is dropped";
    EXPECT_EQ(s.midi.m_nBarMapRebuilds, 0);
}

TEST(ToolEnding, ACompletedStartRenumbersAndSwitchesToTheEndTool)
{
    EditMode mode(kModeInsert);
    TheEditorState().SelectTool(kEndingStartTool);
    ASSERT_EQ(TheEditorState().GetCurrentTool(), kEndingStartTool);
    EndingStave s;
    ScriptedRepeats repeats(3);
    EXPECT_EQ(ToolEnding(s.host, kEndingStartTool, s.on(s.middle), repeats), 4);
    EXPECT_EQ(repeats.m_aShown, (std::vector<int>{1})) << "a count of 0 is shown as 1";
    EXPECT_EQ(s.writer.At(s.middle)[24] & 0x0F, 1) << "the score's first ending";
    EXPECT_EQ(s.writer.At(s.middle)[25], 3);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), kEndingEndTool);
    EXPECT_EQ(s.host.m_aEdits, (std::vector<int>{128, 1})) << "one committed system edit";
    EXPECT_EQ(s.midi.m_nBarMapRebuilds, 1);
    EXPECT_TRUE(s.messages.Calls().empty());
}

// The barline a row opens with stands left of the stave's origin, and the
// measure numbering gives its column a negative key: the tool finds it by
// that key as it stands.
TEST(ToolEnding, AStartOnABarlineWhoseColumnKeyIsNegativeMarksIt)
{
    EditMode mode(kModeInsert);
    EndingStave s;
    WriteInt16(s.writer.At(s.middle), 18, -4);
    WriteInt16(s.writer.At(s.middle), 20, 2);
    ScriptedRepeats repeats(1);
    EXPECT_EQ(ToolEnding(s.host, kEndingStartTool, s.on(s.middle), repeats), 4);
    EXPECT_EQ(s.writer.At(s.middle)[24] & 0x0F, 1) << "the barline got no ending";
}

TEST(ToolEnding, CancellingTheQuestionChangesNothing)
{
    EditMode mode(kModeInsert);
    EndingStave s;
    ScriptedRepeats repeats(0);
    const std::vector<std::uint8_t> before = s.bytes();
    EXPECT_EQ(ToolEnding(s.host, kEndingStartTool, s.on(s.middle), repeats), 0);
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(s.host.m_aEdits, (std::vector<int>{128, 0}));
    EXPECT_EQ(s.midi.m_nBarMapRebuilds, 0);
}

TEST(ToolEnding, DeleteByGroupTakesTheStartAway)
{
    EndingStave s;
    s.writer.At(s.middle)[24] = 0x01;
    s.writer.At(s.middle)[25] = 2;
    EditMode mode(kModeDeleteGroup);
    ScriptedRepeats repeats(5);
    EXPECT_EQ(ToolEnding(s.host, kEndingStartTool, s.on(s.middle), repeats), 4);
    EXPECT_EQ(s.writer.At(s.middle)[24], 0);
    EXPECT_TRUE(repeats.m_aShown.empty());
    EXPECT_EQ(s.midi.m_nBarMapRebuilds, 1);
}

TEST(ToolEnding, NoBarlineUnderThePointChangesNothing)
{
    EditMode mode(kModeInsert);
    EndingStave s;
    ScriptedRepeats repeats(2);
    EXPECT_EQ(ToolEnding(s.host, kEndingStartTool, {100 + 700, 220}, repeats), 0);
    EXPECT_TRUE(s.host.m_aEdits.empty());
}

} // namespace
