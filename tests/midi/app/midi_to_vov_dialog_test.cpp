// The "MIDI To VOV" options dialog offscreen: its start-up, the grid
// handlers that keep the two grids consistent, None, the end mode and what
// OK hands back.

#include "midi/app/midi_to_vov_dialog.h"
#include "midi/notation/midi_to_vov_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The tests drive one real dialog object without running it modally: Start fills its controls from
// a presets structure, the test then changes combos or clicks buttons, and GetChoice reads the
// controls back as options. Start comes before any other use of the dialog, and may be called
// again on the same object. The grid combos react to each other as soon as one changes, which a
// table of before and after states checks through a parameterised subclass. The maximum number of
// voices is kept outside the dialog, so it is set before Start where it matters.
class MidiToVovDialogTest : public ::testing::Test
{
protected:
    // The voice maximum outlives the dialog, so it is put to 4 on the way in and again on the way
    // out. A test that sets 2 therefore leaves nothing behind for the next one.
    MidiToVovDialogTest() : dialog(nullptr) { SetMaxVoices(4); }
    ~MidiToVovDialogTest() override { SetMaxVoices(4); }

    // Starts the dialog with all presets at their defaults except these two. Calling it a second
    // time in a test restarts the same dialog object.
    void start(bool singleTrack, int systemsLimit = 16)
    {
        MidiToVovOptions presets;
        presets.singleTrack = singleTrack;
        presets.systemsPerPageLimit = systemsLimit;
        dialog.Start(presets);
    }

    CMidiToVovDlg dialog;
};

TEST_F(MidiToVovDialogTest, StartsOnTheDefaults)
{
    // This has to precede Start, which takes the stored maximum when the presets propose none. The
    // index counts from zero, so 2 voices are expected as index 1.
    SetMaxVoices(2);
    MidiToVovOptions presets;
    presets.smoothVoices = 0;
    presets.divideByBeats = 1;
    presets.systemsPerPageLimit = 2;
    dialog.Start(presets);

    EXPECT_EQ(dialog.windowTitle(), "MIDI To VOV");
    const MidiToVovOptions choice = dialog.GetChoice();
    EXPECT_EQ(choice.onsetIndex, kGridDefaultIndex);
    EXPECT_EQ(choice.durationIndex, kGridDefaultIndex);
    EXPECT_EQ(choice.endMode, 0);
    // The length mode still reads 2 here although the Shorten button is disabled in end mode 0.
    EXPECT_EQ(choice.lengthMode, 2);
    EXPECT_EQ(choice.smoothVoices, 0);
    EXPECT_EQ(choice.divideByBeats, 1);
    EXPECT_EQ(choice.maxVoicesIndex, 1);
    EXPECT_EQ(choice.noQuantize, 0);
    EXPECT_EQ(choice.tuplets, 0);
    EXPECT_EQ(choice.measuresPerSystemIndex, 0);
    EXPECT_EQ(choice.systemsPerPageIndex, 0);
    // The Tuplets box only reports what the two grids imply. It stays disabled for the user, also
    // after a grid change.
    EXPECT_FALSE(dialog.TupletsBox()->isEnabled());
    EXPECT_EQ(dialog.DurationLabel()->text(), "NoteOff");
    EXPECT_FALSE(dialog.ShortenButton()->isEnabled());
    // A song that allows 2 systems per page lists Auto, 1 and 2.
    QStringList systems;
    for (int i = 0; i < dialog.SystemsPerPageCombo()->count(); ++i)
        systems << dialog.SystemsPerPageCombo()->itemText(i);
    EXPECT_EQ(systems, QStringList({"Auto", "1", "2"}));
    EXPECT_EQ(dialog.MeasuresPerSystemCombo()->count(), 7);
}

TEST_F(MidiToVovDialogTest, ByMidiChannelOnlyForOneTrack)
{
    // The same dialog is started twice, so the second Start has to undo both the enabled state and
    // the check mark left by the first.
    start(true);
    EXPECT_TRUE(dialog.ByChannelBox()->isEnabled());
    EXPECT_EQ(dialog.GetChoice().byChannel, 1);
    start(false);
    EXPECT_FALSE(dialog.ByChannelBox()->isEnabled());
    EXPECT_EQ(dialog.GetChoice().byChannel, 0);
}

// Index names of the grid list.
constexpr int k1_1 = 1, k1_4 = 3, k1_8 = 4, k1_8T = 5, k1_16 = 6, k1_16T = 7, k1_32 = 8, k1_32T = 9;

// One change to one combo: the state before, the entry chosen, and where both combos and the
// Tuplets box must end.
struct GridCase {
    const char* name;
    int onsetBefore;
    int durationBefore;
    bool changeOnset; // else the duration combo is changed
    int chosen;
    int onsetAfter;
    int durationAfter;
    bool tuplets;
};

// A higher index is a finer grid, with a triplet grid right after its plain one. In the expected
// results the duration is not finer than the onset, and both are triplets or neither is. For
// example, with both on 1/16T (7), choosing onset 1/32 (8) cannot keep a triplet duration, so it
// steps down to 1/16 (6).
const GridCase kGridCases[] = {
    {"triplet onset pulls the duration to a triplet", k1_16, k1_16, true, k1_8T, k1_8T, k1_8T,
     true},
    {"coarser duration accepted", k1_8, k1_8, false, k1_4, k1_8, k1_4, false},
    {"finer duration raises the onset", k1_16, k1_16, false, k1_32, k1_32, k1_32, false},
    {"coarser onset lowers the duration", k1_16, k1_16, true, k1_1, k1_1, k1_1, false},
    {"plain onset after triplets steps the duration down", k1_16T, k1_16T, true, k1_32, k1_32,
     k1_16, false},
    {"triplet duration lifts a plain onset", k1_16, k1_16, false, k1_32T, k1_32T, k1_32T, true},
    {"plain duration under a triplet onset", k1_32T, k1_32T, false, k1_8, k1_32, k1_8, false},
};

class GridHandlers : public MidiToVovDialogTest, public ::testing::WithParamInterface<GridCase>
{
};

TEST_P(GridHandlers, KeepTheGridsConsistent)
{
    const GridCase& c = GetParam();
    start(true);
    // Setting the starting state already runs the handlers under test, so the onset goes first and
    // the duration second. The two assertions below make sure that the pair was accepted unchanged
    // before the real step is taken.
    dialog.OnsetCombo()->setCurrentIndex(c.onsetBefore);
    dialog.DurationCombo()->setCurrentIndex(c.durationBefore);
    ASSERT_EQ(dialog.OnsetCombo()->currentIndex(), c.onsetBefore);
    ASSERT_EQ(dialog.DurationCombo()->currentIndex(), c.durationBefore);
    (c.changeOnset ? dialog.OnsetCombo() : dialog.DurationCombo())->setCurrentIndex(c.chosen);
    EXPECT_EQ(dialog.OnsetCombo()->currentIndex(), c.onsetAfter);
    EXPECT_EQ(dialog.DurationCombo()->currentIndex(), c.durationAfter);
    EXPECT_EQ(dialog.TupletsBox()->isChecked(), c.tuplets);
    EXPECT_FALSE(dialog.TupletsBox()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, GridHandlers, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "coarser duration accepted" becomes
                             // "coarser_duration_accepted". Case names must still differ after
                             // this replacement.
                             std::string name = info.param.name;
                             // The cast below is needed because std::isalnum is undefined for a
                             // negative char value.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(MidiToVovDialogTest, FinestOnsetChecksNoneAndDisablesTheGrids)
{
    start(true);
    dialog.OnsetCombo()->setCurrentIndex(kGridNoneIndex);
    EXPECT_TRUE(dialog.NoneBox()->isChecked());
    EXPECT_EQ(dialog.DurationCombo()->currentIndex(), kGridNoneIndex);
    // The element type is spelled out because the accessors return different widget classes, from
    // which no common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{
             dialog.OnsetCombo(), dialog.DurationCombo(), dialog.NoteOffButton(),
             dialog.NoteDurationButton(), dialog.JustifyButton(), dialog.DurationLabel(),
             dialog.OnsetLabel()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(dialog.GetChoice().noQuantize, 1);

    // None off again: both grids back on "1/16", the lengths follow the end mode.
    QTest::mouseClick(dialog.NoneBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog.NoneBox()->isChecked());
    EXPECT_EQ(dialog.OnsetCombo()->currentIndex(), kGridDefaultIndex);
    EXPECT_EQ(dialog.DurationCombo()->currentIndex(), kGridDefaultIndex);
    EXPECT_TRUE(dialog.OnsetCombo()->isEnabled());
    EXPECT_FALSE(dialog.JustifyButton()->isEnabled());
}

TEST_F(MidiToVovDialogTest, EndModeEnablesTheLengthsAndNamesTheGrid)
{
    start(true);
    dialog.show();
    QTest::mouseClick(dialog.NoteDurationButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.DurationLabel()->text(), "NoteDuration");
    EXPECT_TRUE(dialog.ShortenButton()->isEnabled());
    // This click counts only after NoteDuration was chosen: in end mode 0 the button is disabled
    // and would ignore the mouse.
    QTest::mouseClick(dialog.LengthenButton(), Qt::LeftButton);
    MidiToVovOptions choice = dialog.GetChoice();
    EXPECT_EQ(choice.endMode, 1);
    EXPECT_EQ(choice.lengthMode, 1);
    QTest::mouseClick(dialog.NoteOffButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.DurationLabel()->text(), "NoteOff");
    EXPECT_FALSE(dialog.LengthenButton()->isEnabled());
    EXPECT_EQ(dialog.GetChoice().endMode, 0);
}

TEST_F(MidiToVovDialogTest, EveryShowingStartsAgainFromTheDefaults)
{
    start(true);
    // The triplet onset also pulls the duration along and checks Tuplets, so the next Start has
    // several values to reset.
    dialog.OnsetCombo()->setCurrentIndex(k1_8T);
    dialog.MeasuresPerSystemCombo()->setCurrentIndex(3);
    start(false, 4);
    const MidiToVovOptions choice = dialog.GetChoice();
    EXPECT_EQ(choice.onsetIndex, kGridDefaultIndex);
    EXPECT_EQ(choice.durationIndex, kGridDefaultIndex);
    EXPECT_EQ(choice.tuplets, 0);
    EXPECT_EQ(choice.measuresPerSystemIndex, 0);
    // A limit of 4 systems gives "Auto" and 1 to 4, which makes 5 entries.
    EXPECT_EQ(dialog.SystemsPerPageCombo()->count(), 5);
}

// The caller's proposal after the 64-page question: the dialog starts from
// the density and maximum voices given, and from "Auto" and the stored
// voices when none are.
TEST_F(MidiToVovDialogTest, StartsFromTheProposedDensityAndVoices)
{
    SetMaxVoices(2);
    MidiToVovOptions presets;
    presets.systemsPerPageLimit = 8;
    // The proposal differs from the stored maximum of 2, which would be index 1, so the result
    // shows which of the two was taken.
    presets.maxVoicesIndex = 2;
    presets.measuresPerSystemIndex = 4;
    // "Auto" takes index 0, so index and number agree: index 7 reads "7".
    presets.systemsPerPageIndex = 7;
    dialog.Start(presets);
    MidiToVovOptions choice = dialog.GetChoice();
    EXPECT_EQ(choice.maxVoicesIndex, 2);
    EXPECT_EQ(choice.measuresPerSystemIndex, 4);
    EXPECT_EQ(choice.systemsPerPageIndex, 7);
    EXPECT_EQ(dialog.SystemsPerPageCombo()->currentText(), "7");

    // Here -1 means that nothing is proposed. The proposals of the previous Start must not linger
    // in the reused dialog.
    presets.maxVoicesIndex = -1;
    presets.measuresPerSystemIndex = -1;
    presets.systemsPerPageIndex = -1;
    dialog.Start(presets);
    choice = dialog.GetChoice();
    EXPECT_EQ(choice.maxVoicesIndex, 1);
    EXPECT_EQ(choice.measuresPerSystemIndex, 0);
    EXPECT_EQ(choice.systemsPerPageIndex, 0);
}

} // namespace
