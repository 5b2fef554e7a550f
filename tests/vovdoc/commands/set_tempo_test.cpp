/*
 * Runs SetTempo once per table row, each time on a fresh score, and checks what it leaves behind.
 * A view stub logs the redraw requests and a MIDI link counts the rebuilds, so the stored tempo,
 * modified state and redraw can be compared with the row.
 */
#include "store/score_access.h"
#include "support/recording_midi_link.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct TempoViews : IDocumentViews {
    std::vector<std::string> calls;
    ViewHintRecord record{};
    bool GetFirstViewScrollPosition(SPoint&) override { return false; }
    void UpdateAllViews(int hint, const ViewHintRecord& given) override
    {
        calls.push_back("update " + std::to_string(hint));
        // Only the last record is kept, which is enough while a row expects a single update.
        record = given;
    }
    void ScrollFirstView(SPoint) override {}
    void ScrollOtherPane(SPoint) override {}
};

} // namespace

// The tempo is stored as given (a negative one stays negative), the MIDI
// image is rebuilt once, the document is modified, and the views redraw as
// the pane and the redraw argument ask.
TEST(SetTempo, StoresTheTempoRebuildsAndRedrawsAsThePaneAsks)
{
    struct Row {
        const char* name;
        std::uint8_t pane;
        int tempo;
        int redraw;
        const char* update;
        int flags;
    };
    // Panes 0x21 and 0x20 differ only in bit 0: with redraw 1, the first gives hint 0, the second
    // hint 1. The flags are 1 only where redraw is 0.
    const Row rows[] = {
        {"no pane, redraw 0: whole page", 0x00, 96, 0, "update 0", 1},
        {"no pane, hint 1", 0x00, 132, 1, "update 1", 0},
        {"tempo pane shown", 0x21, 60, 1, "update 0", 0},
        {"tempo pane hidden", 0x20, 72, 1, "update 1", 0},
        {"velocity pane shown", 0x11, 80, 0, "update 0", 1},
        {"negative tempo kept", 0x00, -90, 1, "update 1", 0},
    };
    for (const Row& row : rows) {
        RecordingMidiLink link;
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        TempoViews views;
        // Attached after CreateScore, so the log starts empty for SetTempo.
        doc.SetViews(&views);
        doc.m_bControllerPane = row.pane;
        doc.SetTempo(row.tempo, row.redraw);
        EXPECT_EQ(GetActiveScoreContext(doc.GetHeader())->m_nTempo, row.tempo) << row.name;
        EXPECT_EQ(link.m_nRebuilds, 1) << row.name;
        EXPECT_TRUE(doc.IsModified()) << row.name;
        // Comparing the whole list also fails on a missing or second update.
        EXPECT_EQ(views.calls, std::vector<std::string>{row.update}) << row.name;
        EXPECT_EQ(views.record.m_nFlag1, row.flags) << row.name;
        EXPECT_EQ(views.record.m_nFlag2, row.flags) << row.name;
        EXPECT_TRUE(IsSRectEmpty(views.record.m_rcArea)) << row.name;
    }
}
