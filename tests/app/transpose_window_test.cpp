// Edit > Transpose in the running program: a score in C with a tie, the
// menu's Transpose, the key moved to D with the arrow keys, Enter and
// Ctrl+S; every note stands a step higher under two sharps and the tie is
// kept. Ctrl+Z and a second save give the first records back.

#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"

#include "dialogs/new_doc_dialog.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace
{

// Treble-clef staff positions: C, E and G above middle C, the G tied on.
constexpr int kScoreNotes[] = {126, 128, 130, 130};
constexpr int kScoreTieId = 12;
// Dark pixels two sharps add at the score window's zoom: far more than a
// redraw's noise.
constexpr int kSharpsInk = 20;

bool selectTransposedStave(ScoreContext* context, int cursor)
{
    ResetCursor(context, cursor);
    return SelectScorePart(context, cursor, 0) != 0 && SelectPage(context, cursor, 0) != 0 &&
           SelectSystem(context, cursor, 0) != 0 && SelectStave(context, cursor, 0) != 0;
}

// What a reader of the saved stave sees: its records' tags, note
// positions, keys and tie ids, in order.
struct TransposedStave {
    std::vector<std::string> tags;
    std::vector<int> notes;
    std::vector<int> keys;
    std::vector<int> ties;
    bool operator==(const TransposedStave&) const = default;
};

TransposedStave readTransposedStave(const std::string& path)
{
    CEMFDoc doc;
    TransposedStave stave;
    if (!ReadTestScore(path, doc))
        return stave;
    ScoreContext* context = doc.GetScore()->GetContext();
    if (!selectTransposedStave(context, 3))
        return stave;
    for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
         record = NextObject(context, 3)) {
        stave.tags.emplace_back(RecordHeaderOf(record).m_szTag, 4);
        if (HasTag(record, "not~"))
            stave.notes.push_back(NoteView(record).m_bPosition);
        else if (HasTag(record, "kysg"))
            // Kind 1 counts flats.
            stave.keys.push_back(KeySignatureView(record).m_bKind == 1
                                     ? -KeySignatureView(record).m_bCount
                                     : KeySignatureView(record).m_bCount);
        else if (HasTag(record, "tieb") || HasTag(record, "tie-"))
            stave.ties.push_back(CurveView(record).m_wId);
    }
    ResetCursor(context, 3);
    return stave;
}

} // namespace

using TransposeWindow = ProgramTest;

TEST_F(TransposeWindow, TheMenusTransposeMovesEveryNoteToDAndUndoTakesItBack)
{
    const std::string path = PathOf("InC.vov");
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        ASSERT_TRUE(selectTransposedStave(context, 3));
        StaveWriter writer(context, 3);
        int x = 700;
        for (std::size_t n = 0; n < std::size(kScoreNotes); ++n, x += 300) {
            writer.Chord(x, {StemWithNotes({kScoreNotes[n]})});
            if (n == 2 || n == 3) {
                const int tie = writer.Record(n == 2 ? OT_TIEB : OT_TIE_END,
                                              {static_cast<std::int16_t>(x), 0,
                                               static_cast<std::int16_t>(x + 200), 10});
                CurveView(writer.At(tie)).m_wId = kScoreTieId;
            }
        }
        ResetCursor(context, 3);
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const TransposedStave first = readTransposedStave(path);
    ASSERT_EQ(first.notes, (std::vector<int>(std::begin(kScoreNotes), std::end(kScoreNotes))));
    ASSERT_TRUE(first.keys.empty()) << "C major: no key signature";
    ASSERT_EQ(first.ties, (std::vector<int>{kScoreTieId, kScoreTieId}));

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint InC.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    // Transpose has no letter of its own: up from the menu's end past the
    // Guitar Chord Library, the System Manager, Instrument Templates and
    // Error Check.
    for (int n = 0; n < 5; ++n)
        Shell("xdotool key Up");
    Screenshot("transpose_menu.png");
    Shell("xdotool key Return");
    const std::string dialog = WaitForWindow("^Transpose$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Transpose showed no Transpose sheet";
    ASSERT_TRUE(Focus(dialog));
    // The key's scroll bar has the keyboard: two steps up are two sharps.
    Shell("xdotool key Up");
    Shell("xdotool key Up");
    const std::string shot = Screenshot("transpose_dialog.png");
    EXPECT_GT(ShellValue(Shell("xdotool getwindowgeometry --shell " + dialog), "HEIGHT"), 200);
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Enter left the sheet open";
    // The first staff, left of the sheet, gets D major's two sharps between
    // its clef and its time signature once the run is over (the other
    // staves are drawn grey).
    const ShotRect afterClef{152, 145, 14, 32};
    const int before = InkIn(shot, afterClef);
    Screenshot("transpose_running.png");
    ScreenshotShowing("transpose_after.png", [&](const std::string& after) {
        return InkIn(after, afterClef) > before + kSharpsInk;
    });

    const auto saveAndWait = [&] {
        std::error_code error;
        const auto written = std::filesystem::last_write_time(path, error);
        EXPECT_TRUE(Focus(main));
        Shell("xdotool key ctrl+s");
        return WaitForFolderChange(std::filesystem::path(path).parent_path().string(),
                                   kScreenTimeout, [&] {
                                       std::error_code now;
                                       return std::filesystem::last_write_time(path, now) !=
                                                  written &&
                                              !now;
                                   });
    };
    const bool saved = saveAndWait();
    Screenshot("transpose_saved.png");
    ASSERT_TRUE(saved) << "Ctrl+S saved nothing";
    const TransposedStave transposed = readTransposedStave(path);
    std::vector<int> higher;
    for (const int position : kScoreNotes)
        higher.push_back(position + 1);
    EXPECT_EQ(transposed.notes, higher) << "every note a step higher";
    EXPECT_EQ(transposed.keys, (std::vector<int>{2})) << "D major's two sharps";
    EXPECT_EQ(transposed.ties, first.ties) << "the tie kept";

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+z");
    ASSERT_TRUE(saveAndWait()) << "the second Ctrl+S saved nothing";
    Quit(*running);
    EXPECT_EQ(readTransposedStave(path), first) << "Undo gives the first records back";
}
