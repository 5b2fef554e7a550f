// Scores recognised from engraved pages, exported as NIFF in variants A, B
// and C and imported into a fresh document, keep their content stave by
// stave in stream order. The recognised score is first set up as the program
// sets it up: converted to MIDI once with voice repair, which gives its
// beamed stems their beam counts.

#include "engraved_sign_run.h"
#include "niff_export_fixture.h"
#include "niff_round_trip.h"

#include "images/recognition_options.h"
#include "midi/conversion/score_midi_link.h"
#include "niff/score_part_file_name.h"
#include "recognition/driver/recognize_files.h"
#include "store/score_access.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// The conversion that follows recognition in the program: the score bound
// to its MIDI image and converted once in voice-repair mode.
void ConvertAsRecognised(ScoreHeader* header, ScoreContext* context)
{
    CScoreMidiLink link;
    IMidiLink* previous = SetMidiLink(&link);
    ASSERT_EQ(link.BindScore(header, context), 1);
    link.SetVoiceRepairMode(true);
    EXPECT_EQ(link.RebuildMidi(context, 0, 0), 1);
    link.SetVoiceRepairMode(false);
    link.UnbindScore(header);
    SetMidiLink(previous);
}

} // namespace

// Events whose heads recognition put far above or below the staff may come
// back a step off: the import places a head by its step over the stave's
// box, the score reads the step back over the staff lines at the head. The
// floors are measured shares (events the same, in thousandths).
TEST(RecognizedNiffRoundTrip, RecognisedPagesComeBackThroughEachVariant)
{
    struct Page {
        const char* name;
        int floor; // thousandths of the events that come back the same
    };
    for (const Page& page : {Page{"chords_20-1", 985}, Page{"piano-1", 1000}, Page{"beams_20-1", 1000}}) {
        SCOPED_TRACE(page.name);
        SignRun run;
        CEngravedPages list({page.name});
        ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 1);
        ConvertAsRecognised(run.score.header, run.score.context);
        CScore score(run.score.header, run.score.context);
        ASSERT_EQ(GetScorePartCount(run.score.context), 2);
        const std::vector<StaveContent> before = ContentOf(*run.score.context);
        ASSERT_FALSE(before.empty());
        CTempFolder folder;
        for (const char variant : {'A', 'B', 'C'}) {
            SCOPED_TRACE(variant);
            const std::string path = ExportNiffVariant(score, folder, variant);
            // A file per score part: the recognised part is the second.
            const std::vector<StaveContent> after = RoundTripContent(MakeScorePartFileName(path, 1));
            ExpectSameSigns(before, after);
            const EventShare share = SameEventShare(before, after);
            ASSERT_GT(share.nEvents, 0);
            const int measured = share.nSame * 1000 / share.nEvents;
            EXPECT_GE(measured, page.floor) << share.nSame << " of " << share.nEvents;
        }
    }
}
