// Dynamic marks, tempo words and repeat signs inserted and changed under a
// page point, with the MIDI values and refreshes they ask for.

#include "editops/stave_symbols.h"
#include "platform/vov_document_tables.h"
#include "store/object_stream.h"
#include "store/records/mark_records.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The placed stave's origin on the page.
constexpr int kSymbolStaveLeft = 100;
constexpr int kSymbolStaveTop = 200;

// Turns an x on the stave into a page point 20 below the stave's top, since the functions under
// test take page coordinates.
SPoint OnPage(int x)
{
    return {kSymbolStaveLeft + x, kSymbolStaveTop + 20};
}

} // namespace

// The volume and tempo come from the program's tables as the user set them.
TEST(StaveSymbols, DynamicsAndTempoTakeTheirValuesAndRefreshTheMeasure)
{
    const VovDocumentBlock saved = g_VovDocBlock;
    // Both values are set before anything is inserted, because a new record takes its volume or
    // tempo from the tables at that moment.
    SetDynamicsVelocity(7, 90);
    SetTempoMarkBpm(5, 133);
    PlacedStave s;
    s.writer.Chord(300, {StemPlan{}});
    RecordingMidiLink link;
    const int dynamics = InsertDynamicsAt(s.score.context, OnPage(150), 7);
    ASSERT_GE(dynamics, 0);
    // This pointer is used again after the tempo goes in. That is at x = 200, behind the mark at
    // 150, so the mark itself does not shift in the stream.
    const auto* mark = reinterpret_cast<const DynamicRecord*>(s.writer.At(dynamics));
    EXPECT_EQ(mark->m_bMark, 7);
    EXPECT_EQ(s.writer.At(dynamics)[17], 90);
    const int tempo = InsertTempoAt(s.score.context, OnPage(200), 5);
    ASSERT_GE(tempo, 0);
    const auto* word = reinterpret_cast<const TempoWordRecord*>(s.writer.At(tempo));
    EXPECT_EQ(word->m_bWord, 5);
    EXPECT_EQ(static_cast<int>(word->m_nBpm), 133);
    // An insertion reports the new record's offset as a positive number, in the order the calls
    // were made.
    EXPECT_EQ(link.m_aRefreshedMeasures,
              (std::vector<std::pair<int, int>>{{0, dynamics}, {0, tempo}}));

    // Changing a mark returns the offset of the record already there, so nothing is inserted. Code
    // 9 is not in the tempo table and falls back to 120.
    EXPECT_EQ(SetTempoAt(s.score.context, OnPage(200), 9), tempo);
    EXPECT_EQ(static_cast<int>(word->m_nBpm), 120) << "a code the table does not hold";
    EXPECT_EQ(SetDynamicsAt(s.score.context, OnPage(150), 16), dynamics);
    EXPECT_EQ(mark->m_bVelocity, 85);
    EXPECT_EQ(SetDynamicsAt(s.score.context, OnPage(200), 1), -1) << "no dynamic mark under the point";
    // Two insertions and two changes make four refreshes; the call that found no mark added none.
    EXPECT_EQ(link.m_aRefreshedMeasures.size(), 4u);
    g_VovDocBlock = saved;
}

TEST(StaveSymbols, AMeasureRepeatGoesOnlyIntoAnEmptyMeasure)
{
    struct Row {
        std::string name;
        int kind;
        int x;
        bool accepted;
    };
    // Measures: 0..300 with a chord at 100, 300..600 empty, 600..900 with a
    // measure repeat at 700.
    const std::vector<Row> rows = {
        {"a measure repeat beside a chord", kMeasureRepeatKind, 200, false},
        {"a measure repeat into an empty measure", kMeasureRepeatKind, 400, true},
        {"a second measure repeat in one measure", kMeasureRepeatKind, 800, false},
        {"another repeat sign beside a chord", 3, 200, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        s.writer.Chord(100, {StemPlan{}});
        s.writer.Barline(300);
        s.writer.Barline(600);
        s.writer.At(s.writer.Record(OT_REPE, {700, 0, 720, 40}))[16] = kMeasureRepeatKind;
        s.writer.Chord(1000, {StemPlan{}});
        RecordingMidiLink link;
        // The used size is taken after the whole stave is written, so the comparison below sees
        // just the insertion: 18 more bytes when accepted, no change when refused.
        const int used = s.stave()->m_nUsed;
        const int offset = InsertRepeatAt(s.score.context, OnPage(row.x), row.kind);
        EXPECT_EQ(offset >= 0, row.accepted);
        EXPECT_EQ(s.stave()->m_nUsed, row.accepted ? used + 18 : used);
        // Repeat signs are reported through the refresh that runs on from a position, not the one
        // for a single measure that dynamics and tempo use. A refusal asks for none.
        EXPECT_EQ(link.m_aRefreshedFrom.size(), row.accepted ? 1u : 0u);
        if (row.accepted) {
            EXPECT_EQ(s.writer.At(offset)[16], row.kind);
        }
    }
}
