// End to end: a page LilyPond engraved, recognised by File > Recognize into a
// new score whose MIDI the real score-to-MIDI link rebuilds as the program
// does, saved as a MIDI file, plays the notes of LilyPond's own MIDI file of
// the same source, as mido reads both.

#include "app/new_score_modes.h"
#include "app/recognize_document.h"
#include "midi/conversion/score_midi_link.h"
#include "mido_notes.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// File > Save As's MIDI kind: a Standard MIDI File of format 1.
constexpr int kMidiFormat1 = 2;

// A pending scan begun from Recognition Options.
struct BeginPendingScan : IBeginRecognition {
    bool RunOptions() override { return true; }
    bool Run(CPageList&) override { return false; }
    int AskThreshold(int proposedLevel) override { return proposedLevel; }
};

// The real link installed for the test's documents.
class InstalledScoreMidiLink
{
public:
    InstalledScoreMidiLink() : m_pPrevious(SetMidiLink(&m_Link)) {}
    ~InstalledScoreMidiLink() { SetMidiLink(m_pPrevious); }
    InstalledScoreMidiLink(const InstalledScoreMidiLink&) = delete;
    InstalledScoreMidiLink& operator=(const InstalledScoreMidiLink&) = delete;

private:
    CScoreMidiLink m_Link;
    IMidiLink* m_pPrevious;
};

// Thousandths of LilyPond's notes that the saved file plays alike, over the
// larger of the two counts; `withLength` compares lengths too.
int SharedThousandths(std::vector<MidoNote> ours, std::vector<MidoNote> lilypond, bool withLength)
{
    const auto drop = [withLength](std::vector<MidoNote>& notes) {
        for (MidoNote& note : notes)
            note.length = withLength ? note.length : 0;
        std::sort(notes.begin(), notes.end());
    };
    drop(ours);
    drop(lilypond);
    std::vector<MidoNote> shared;
    std::set_intersection(ours.begin(), ours.end(), lilypond.begin(), lilypond.end(), std::back_inserter(shared));
    const std::size_t total = std::max(ours.size(), lilypond.size());
    return total == 0 ? 0 : static_cast<int>(shared.size() * 1000 / total);
}

} // namespace

// The floors are measured. Of LilyPond's 41 notes the recognition misses
// two (the whole note ending the second system, whose measure then takes a
// whole rest, and the half note hanging below the last system's staff,
// whose measure then starts its two quarters a half note early): 37 of 41
// alike in key and onset. Lengths differ on four more: the slurred
// quarters of the first measure play a quarter longer, the slur's legato.
TEST(RecognisedMidi, TheMelodyPagePlaysWhatLilyPondPlays)
{
    constexpr int kKeyAndOnsetFloor = 902; // thousandths of LilyPond's notes
    constexpr int kWithLengthFloor = 804;
    const std::string page = (std::filesystem::path(ORVANTA_IMAGE_PAGES) / "melody.tif").string();
    InstalledScoreMidiLink link;
    BeginPendingScan dialog;
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, RecognizeDocumentPages);
    ScriptedMessageBox box;
    CEMFDoc doc;
    ASSERT_TRUE(modes.Recognize(doc, page));
    EXPECT_TRUE(box.Calls().empty());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string saved = folder.filePath("melody.mid").toStdString();
    ASSERT_EQ(GetMidiLink()->SaveMidiFile(doc.GetHeader(), doc.GetScore()->GetContext(), saved, kMidiFormat1), 1);
    const std::vector<MidoNote> lilypond = ReadMidoNotes(ORVANTA_MELODY_MIDI);
    ASSERT_EQ(lilypond.size(), 41U) << "mido's reading of LilyPond's file";
    const std::vector<MidoNote> ours = ReadMidoNotes(saved);
    const int keysAndOnsets = SharedThousandths(ours, lilypond, false);
    const int withLengths = SharedThousandths(ours, lilypond, true);
    std::printf("melody: %d / %d thousandths alike in key and onset / with length too\n", keysAndOnsets,
                withLengths);
    EXPECT_GE(keysAndOnsets, kKeyAndOnsetFloor) << ::testing::PrintToString(ours);
    EXPECT_GE(withLengths, kWithLengthFloor) << ::testing::PrintToString(ours);
}
