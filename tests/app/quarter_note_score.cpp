/*
 * Builds the score in memory from a new document, working through cursor 3, and saves it. The
 * stave must be selected before the writer starts, and velocities are set in a second pass over
 * the finished stave.
 */
#include "quarter_note_score.h"

#include "dialogs/new_doc_dialog.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/vov_object.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

// Staff position of the treble staff's middle line.
constexpr int kMiddleLine = 130;
constexpr int kFirstNote = 600;
constexpr int kBarlineRoom = 60;

} // namespace

std::string WriteQuarterNoteScore(const std::string& path, int measures, int step,
                                  const std::function<int(int note)>& velocity)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    // EXPECT, since ASSERT needs a function returning void: a failure is reported, yet the code
    // runs on.
    EXPECT_EQ(CreateFromNewDocDialog(doc, record), 1);
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    EXPECT_TRUE(SelectScorePart(context, 3, 0) != 0 && SelectPage(context, 3, 0) != 0 &&
                SelectSystem(context, 3, 0) != 0 && SelectStave(context, 3, 0) != 0);
    StaveWriter writer(context, 3);
    int x = kFirstNote;
    for (int measure = 0; measure < measures; ++measure) {
        for (int beat = 0; beat < 4; ++beat, x += step)
            writer.Chord(x, {StemWithNotes({kMiddleLine})});
        // x is already one step past the fourth note: with step 100 the notes stand at 600 to 900,
        // the barline at 1000 and the next measure starts at 1060.
        writer.Barline(x);
        x += kBarlineRoom;
    }
    if (velocity) {
        int n = 0;
        // Only note records advance n, so stems and barlines in the block do not shift the
        // numbering.
        ForEachRecordInBlock(GetScoreCursor(context, 3)->m_pStave, [&](std::uint8_t* note) {
            if (GetObjectType(note) == OT_NOTE)
                NoteView(note).m_bVelocityCopy = NoteView(note).m_bVelocity =
                    static_cast<std::uint8_t>(velocity(n++));
        });
    }
    ResetCursor(context, 3);
    ResetCursor(context, 0);
    EXPECT_TRUE(doc.DoSave(path, true));
    return path;
}
