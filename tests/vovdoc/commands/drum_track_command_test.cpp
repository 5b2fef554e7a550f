// The Automatic Drum Track command with its dialog scripted.

#include "dialogs/new_doc_dialog.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "vovdoc/commands/drum_track_command.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

// Adds a pattern from measure 4 on, then answers OK or Cancel.
struct ScriptedDrumTrackDialog : IDrumTrackDialog {
    bool ok = true;
    bool DoModal(CDrumPatternList& patterns) override
    {
        patterns.AddFrom("Rock", 4);
        return ok;
    }
};

// Gives the first drum key another note, then answers OK or Cancel.
struct ScriptedDrumSetDialog : IDrumSetDialog {
    bool ok = true;
    bool DoModal(DrumSetKeys& keys) override
    {
        keys[0] = 36;
        return ok;
    }
};

} // namespace

// OK takes the edited patterns with one MIDI rebuild, cursor 0 where it
// was; Cancel keeps the track and the document as they were.
TEST(DrumTrackCommand, OkTakesThePatternsCancelKeepsThem)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        RecordingMidiLink link;
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 5);
        const int rebuilds = link.m_nRebuilds;
        ScriptedDrumTrackDialog dialog;
        dialog.ok = ok;
        EXPECT_EQ(OnAutomaticDrumTrack(doc, dialog), ok ? 1 : 0);
        EXPECT_EQ(doc.m_DrumTrack.CountNamed(), ok ? 1 : 0);
        EXPECT_EQ(link.m_nRebuilds - rebuilds, ok ? 1 : 0);
        EXPECT_EQ(doc.IsModified(), ok);
        EXPECT_EQ(GetSystemIndex(doc.GetScore()->GetContext(), 0), 5);
    }
}

// OK stores the edited drum keys and rebuilds the MIDI image once; Cancel
// keeps the keys and the MIDI image. The keys are the program's, not the
// score's: the document stays unmodified either way.
TEST(DrumTrackCommand, DrumSetOkStoresTheKeysCancelKeepsThem)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        RecordingMidiLink link;
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        DrumSetKeys keys{};
        keys.fill(35);
        const int rebuilds = link.m_nRebuilds;
        ScriptedDrumSetDialog dialog;
        dialog.ok = ok;
        EXPECT_EQ(OnDrumSet(doc, dialog, keys), ok ? 1 : 0);
        EXPECT_EQ(keys[0], ok ? 36 : 35);
        EXPECT_EQ(keys[1], 35);
        EXPECT_EQ(link.m_nRebuilds - rebuilds, ok ? 1 : 0);
        EXPECT_FALSE(doc.IsModified());
    }
}
