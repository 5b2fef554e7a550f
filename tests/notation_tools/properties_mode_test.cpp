// Properties mode on a system of four staves, its dialogs answered by
// script: the setup each kind hands the two-value dialog, the record or
// every record of its kind changed as one undoable edit, the defaults kept
// for future files, trills, stems, arpeggios and tuplets, and Cancel or a
// click on nothing leaving the score and the journal alone.

#include "dialogs/arpeggio_prop_dlg.h"
#include "dialogs/object_properties_dlg.h"
#include "dialogs/properties_dialogs.h"
#include "dialogs/stem_prop_dlg.h"
#include "dialogs/trill_prop_dlg.h"
#include "edit_mode_scope.h"
#include "editops/system_fixture.h"
#include "notation_tools/tool_dispatch.h"
#include "platform/vov_document_block.h"
#include "store/records/record_view.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vovdoc/score_object.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace
{

// Answers each dialog with a script; without one, Cancel. Keeps what each
// dialog was opened with.
class ScriptedPropertiesDialogs : public IPropertiesDialogs
{
public:
    // The copy is stored before the script runs, so m_aOpened shows what the tool passed in, not
    // what the script made of it. An unset script answers false, the same as Cancel; calling an
    // empty std::function would throw instead.
    bool RunObjectProperties(ObjectPropertiesDlg& dialog) override
    {
        m_aOpened.push_back(dialog);
        return m_fnObject ? m_fnObject(dialog) : false;
    }
    bool RunNoteProperties(CStemPropDlgModel& dialog) override
    {
        ++m_nNoteOpened;
        return m_fnNote ? m_fnNote(dialog) : false;
    }
    bool RunTrillProperties(TrillPropDlg& dialog) override
    {
        // Copied before the script changes the dialog: the trill test sets the value to 8 in its
        // script and still reads the opening value 5 from here.
        m_oTrill = dialog;
        return m_fnTrill ? m_fnTrill(dialog) : false;
    }
    bool RunArpeggioProperties(ArpeggioPropDlg& dialog) override
    {
        m_oArpeggio = dialog;
        return m_fnArpeggio ? m_fnArpeggio(dialog) : false;
    }
    bool RunRhythmicGroups(int& divisions, int& value) override
    {
        // The ratio is noted before it is overwritten with 5 and 4. This dialog has no script and
        // answers OK on each call, so a test can tell the old ratio in m_aRatio from the new one
        // in the record.
        m_aRatio = {divisions, value};
        divisions = 5;
        value = 4;
        return true;
    }

    std::function<bool(ObjectPropertiesDlg&)> m_fnObject;
    std::function<bool(CStemPropDlgModel&)> m_fnNote;
    std::function<bool(TrillPropDlg&)> m_fnTrill;
    std::function<bool(ArpeggioPropDlg&)> m_fnArpeggio;
    // A list, so that tests can count the openings as well as read them. The trill and arpeggio
    // members below keep just the latest dialog, and stay empty if none was opened.
    std::vector<ObjectPropertiesDlg> m_aOpened;
    int m_nNoteOpened = 0;
    std::optional<TrillPropDlg> m_oTrill;
    std::optional<ArpeggioPropDlg> m_oArpeggio;
    std::vector<int> m_aRatio;
};

// The first two are written to m_bValue of a hairpin's start record by hairpin(). The last goes
// into a dynamic's m_bMark; adding 1 to it gives the apply-to-all test a mark of another kind.
constexpr int kCrescendo = 1;
constexpr int kDecrescendo = 2;
constexpr int kMezzoForte = 7;

class PropertiesModeTest : public ::testing::Test
{
public:
    // Public: the rows of a table make their records through them.
    PropertiesModeTest() : m_Score(m_System.score.header, m_System.score.context)
    {
        // The journal is switched on before a test writes its records. The helpers' own writes
        // leave no entry: the Cancel test still finds CanUndo at 0 after hairpin(), so one Undo
        // takes back the tool's edit and not the setup.
        m_System.Select(0);
        EnableUndo(m_System.score.header, 1);
    }
    // The document block is a global, and OK in a dialog can write defaults into it. Putting the
    // saved copy back keeps one test's defaults out of the next.
    ~PropertiesModeTest() override { g_VovDocBlock = m_SavedBlock; }

    // Record offsets count within the selected stave, so select the stave an offset came from
    // before passing it to At(). The helpers below finish on stave 0, which means a caller working
    // on another stave has to select it again.
    void sel(int stave) { m_System.SelectIn(m_nSystem, stave); }
    // A start record and its end with one id over stave x 100..160.
    int pair(int type, int endType, std::uint16_t id, int stave = 0)
    {
        sel(stave);
        const int start = m_System.Writer().Record(type, SystemOfStaves::Box(100, 160));
        const int end = m_System.Writer().Record(endType, SystemOfStaves::Box(150, 160));
        // The shared id is what joins a start to its end, and its field lies in a different record
        // layout for each family: lines, curves, and extenders with their parts. A new type needs
        // the branch that matches its layout, or the id lands in other bytes.
        if (type == OT_DYNA || type == OT_TRIL) {
            LineView(m_System.At(start)).m_wId = id;
            LineView(m_System.At(end)).m_wId = id;
        } else if (type == OT_SLUR) {
            CurveView(m_System.At(start)).m_wId = id;
            CurveView(m_System.At(end)).m_wId = id;
        } else {
            ExtenderLineView(m_System.At(start)).m_wId = id;
            ExtenderPartView(m_System.At(end)).m_wId = id;
        }
        sel(0);
        return start;
    }
    int hairpin(int direction, int start, int end, int stave = 0)
    {
        // Each hairpin made here gets id 7, so two of them on one stave would share it. The table
        // test keeps its hairpins on separate staves.
        const int at = pair(OT_DYNA, OT_DYNA_END, 7, stave);
        sel(stave);
        LineView(m_System.At(at)).m_bValue = static_cast<std::uint8_t>(direction);
        LineView(m_System.At(at)).m_bPlayback = static_cast<std::uint8_t>(start);
        // pair() writes the end straight after the start, so stepping over the start's size
        // reaches it. The start velocity lives in the first record and the end velocity in the
        // second.
        const int next = at + GetObjectSize(m_System.At(at));
        LineView(m_System.At(next)).m_bPlayback = static_cast<std::uint8_t>(end);
        sel(0);
        return at;
    }
    int dynamic(int mark, int velocity, int x, int stave = 0)
    {
        sel(stave);
        // The box is 20 wide from x, so a click meant for the mark has to fall in that span: a
        // mark at 120 is clicked at 130, one at 100 at 110.
        const int at = m_System.Writer().Record(OT_DYNS, SystemOfStaves::Box(x, x + 20));
        DynamicView(m_System.At(at)).m_bMark = static_cast<std::uint8_t>(mark);
        DynamicView(m_System.At(at)).m_bVelocity = static_cast<std::uint8_t>(velocity);
        sel(0);
        return at;
    }
    int click(int x, int stave = 0)
    {
        sel(stave);
        const SPoint point = SystemOfStaves::Point(x, stave);
        // A click is a rectangle without width or height. The mode holds for this call's scope,
        // and the tool's result is passed on: the tests expect 0 where nothing was edited, and 1,
        // 2 or 4 after an edit.
        const LRect rect{point.x, point.y, point.x, point.y};
        EditModeScope mode(0x100000);
        const int result = DispatchTool(m_Score, 0, rect, m_Extras);
        sel(0);
        return result;
    }

    // Initialised before the constructor body and before any test code runs, so it holds the block
    // as the test found it.
    VovDocumentBlock m_SavedBlock = g_VovDocBlock;
    // Four staves in each of two systems. It has to be declared before m_Score, which is
    // constructed from its header and context.
    SystemOfStaves m_System{4, 2};
    CScore m_Score;
    RecordingMidiLink m_Midi;
    ScriptedPropertiesDialogs m_Dialogs;
    // Declared after m_Dialogs so that it is destroyed first: the slot stops pointing at the
    // scripted dialogs while they still exist.
    platform::CServiceSlot<IPropertiesDialogs*>::CScope m_Installed =
        PropertiesDialogsSlot().Override(&m_Dialogs);
    ToolViewExtras m_Extras;
    // The system the helpers write in and click on.
    int m_nSystem = 0;
};

TEST_F(PropertiesModeTest, EachKindOpensTheTwoValueDialogWithItsSetup)
{
    // The columns run from the slider range through the factory pair and the default pair to the
    // values the dialog opens with. The default columns equal the factory ones because this test
    // stores no defaults of its own.
    struct Row {
        const char* szName;
        std::function<void(PropertiesModeTest&, int)> make;
        int nCaption;
        int nQuestion;
        int nMinimum, nMaximum;
        int nFactoryFirst, nFactorySecond;
        int nDefaultFirst, nDefaultSecond;
        int nFirst, nSecond;
        bool bHideFirst, bApplyPreset, bRising, bFalling, bHideNone;
    };
    const Row rows[] = {
        {"crescendo hairpin at the factory values",
         [](PropertiesModeTest& t, int n) { t.hairpin(kCrescendo, 50, 105, n); }, kIdsHairpinProperties,
         kIdsAllHairpins, 10, 127, 50, 105, 50, 105, 50, 105, false, false, true, false, true},
        {"decrescendo hairpin",
         [](PropertiesModeTest& t, int n) { t.hairpin(kDecrescendo, 100, 40, n); }, kIdsHairpinProperties,
         kIdsAllHairpins, 10, 127, 105, 50, 105, 50, 100, 40, false, false, false, true, true},
        {"mf dynamics, one slider, apply to all preset",
         [](PropertiesModeTest& t, int n) { t.dynamic(kMezzoForte, 99, 120, n); }, kIdsDynamicProperties,
         kIdsAllDynamics, 10, 127, 0, 85, 0, 85, 0, 99, true, true, false, false, true},
        {"a velocity below the slider opens at its end",
         [](PropertiesModeTest& t, int n) { t.dynamic(kMezzoForte, 5, 120, n); }, kIdsDynamicProperties,
         kIdsAllDynamics, 10, 127, 0, 85, 0, 85, 0, 10, true, true, false, false, true},
        {"slur with None shown",
         [](PropertiesModeTest& t, int n) {
             // pair() has gone back to stave 0 by the time it returns, so stave n is selected
             // again before the offset is used.
             const int at = t.pair(OT_SLUR, OT_SLUR_END, 9, n);
             t.sel(n);
             CurveView(t.m_System.At(at)).m_bPlayback = 30;
         },
         kIdsSlurProperties, kIdsAllSlurs, 10, 50, 0, 25, 0, 25, 0, 30, true, true, false, false,
         false},
        {"ritenuto line",
         [](PropertiesModeTest& t, int n) {
             const int at = t.pair(OT_RITT, OT_RITT_PART, 3, n);
             t.sel(n);
             ExtenderLineView(t.m_System.At(at)).m_nTableValue = 90;
             // The part record starts 26 bytes after the line's start record. The line holds the
             // opening tempo and the part the closing one, so this row opens at 90 and 40.
             ExtenderPartView(t.m_System.At(at + 26)).m_nTableValue = 40;
         },
         kIdsRitenutoProperties, kIdsAllTempoLines, 35, 100, 100, 35, 100, 35, 90, 40, false,
         false, false, true, true},
        {"accelerando line",
         [](PropertiesModeTest& t, int n) {
             const int at = t.pair(OT_ACCT, OT_ACCT_PART, 3, n);
             t.sel(n);
             ExtenderLineView(t.m_System.At(at)).m_nTableValue = 120;
             ExtenderPartView(t.m_System.At(at + 26)).m_nTableValue = 200;
         },
         kIdsAccelerandoProperties, kIdsAllTempoLines, 100, 400, 100, 150, 100, 150, 120, 200,
         false, false, true, false, true},
    };
    // Each row on a stave of its own: the click finds the first record
    // under the point.
    int slot = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Slots 0 to 3 fill the first system and 4 to 6 the second, so slot 5 is system 1, stave
        // 1. The fixture has eight staves in all; more than eight rows would need a larger one.
        m_nSystem = slot / 4;
        const int stave = slot % 4;
        ++slot;
        // The rows share one fixture, so the list is emptied to let the size check below count
        // this row's dialog alone.
        m_Dialogs.m_aOpened.clear();
        row.make(*this, stave);
        EXPECT_EQ(click(130, stave), 0) << "Cancel";
        ASSERT_EQ(m_Dialogs.m_aOpened.size(), 1u);
        const ObjectPropertiesDlg& d = m_Dialogs.m_aOpened[0];
        EXPECT_EQ(d.nCaptionId, row.nCaption);
        EXPECT_EQ(d.nCheckTextId, row.nQuestion);
        EXPECT_EQ(d.nMinimum, row.nMinimum);
        EXPECT_EQ(d.nMaximum, row.nMaximum);
        EXPECT_EQ(d.nFactorySecond, row.nFactorySecond);
        EXPECT_EQ(d.nDefaultSecond, row.nDefaultSecond);
        // With the first row hidden, its three values are not compared, so the zeros in those
        // table rows claim nothing about the dialog.
        if (!row.bHideFirst) {
            EXPECT_EQ(d.nFactoryFirst, row.nFactoryFirst);
            EXPECT_EQ(d.nDefaultFirst, row.nDefaultFirst);
            EXPECT_EQ(d.nFirst, row.nFirst);
        }
        EXPECT_EQ(d.nSecond, row.nSecond);
        EXPECT_EQ(d.bHideFirstRow, row.bHideFirst);
        EXPECT_EQ(d.bApplyToAll, row.bApplyPreset);
        EXPECT_EQ(d.bSecondAtLeastFirst, row.bRising);
        EXPECT_EQ(d.bFirstAtLeastSecond, row.bFalling);
        EXPECT_EQ(d.bHideNone, row.bHideNone);
    }
}

TEST_F(PropertiesModeTest, OkWritesTheRecordAsOneUndoStep)
{
    const int at = hairpin(kCrescendo, 50, 105);
    const std::vector<std::uint8_t> before = m_System.Stream(0);
    m_Dialogs.m_fnObject = [](ObjectPropertiesDlg& d) {
        // The second value goes up first. A crescendo's dialog has bSecondAtLeastFirst set, and
        // this order keeps to it at each step: 50/105, then 50/127, then 127/127.
        d.MoveSecond(127);
        d.MoveFirst(127);
        return true;
    };
    EXPECT_EQ(click(130), 1);
    m_System.Select(0);
    EXPECT_EQ(LineView(m_System.At(at)).m_bPlayback, 127);
    // The end record lies 22 bytes on, past the start record. Both records changed, yet the single
    // Undo below has to bring the whole stave back byte for byte.
    EXPECT_EQ(LineView(m_System.At(at + 22)).m_bPlayback, 127);
    // Changing one record refreshes the playback once and rebuilds nothing; applying to all is the
    // case that costs a rebuild.
    EXPECT_EQ(m_Midi.m_aRefreshedFrom.size(), 1u);
    EXPECT_EQ(m_Midi.m_nRebuilds, 0);
    Undo(m_System.score.header, nullptr);
    EXPECT_EQ(m_System.Stream(0), before);
}

TEST_F(PropertiesModeTest, CancelAndEmptySpaceOpenNoEdit)
{
    hairpin(kCrescendo, 50, 105);
    const std::vector<std::uint8_t> before = m_System.Stream(0);
    EXPECT_EQ(click(130), 0);
    // The hairpin's box ends at 160, so this click meets no record. The checks below complement
    // each other: CanUndo would show an entry without a change, the stream a change without an
    // entry.
    EXPECT_EQ(click(300), 0);
    EXPECT_EQ(m_Dialogs.m_aOpened.size(), 1u) << "nothing under x 300";
    EXPECT_EQ(CanUndo(m_System.score.header), 0);
    EXPECT_EQ(m_System.Stream(0), before);
}

TEST_F(PropertiesModeTest, AHairpinWithoutItsEndOpensNothing)
{
    m_System.Select(0);
    const int at = m_System.Writer().Record(OT_DYNA, SystemOfStaves::Box(100, 160));
    LineView(m_System.At(at)).m_wId = 4;
    m_System.Select(0);
    // The script would answer OK, so a result of 0 has to come from the dialog not being opened,
    // and not from a Cancel.
    m_Dialogs.m_fnObject = [](ObjectPropertiesDlg&) { return true; };
    EXPECT_EQ(click(130), 0);
    EXPECT_TRUE(m_Dialogs.m_aOpened.empty());
}

TEST_F(PropertiesModeTest, ResetDefaultsOnADecrescendoStoresTheFactoryPair)
{
    // Both bytes start away from the factory values, 20 and 90 against 50 and 105, so the checks
    // fail if nothing is stored. A decrescendo stores its start in byte 52 and its end in byte 51.
    // The script leaves bFutureFiles alone: ResetDefaults by itself has to lead to the write.
    g_VovDocBlock.SetByte(51, 20);
    g_VovDocBlock.SetByte(52, 90);
    hairpin(kDecrescendo, 100, 40);
    m_Dialogs.m_fnObject = [](ObjectPropertiesDlg& d) {
        d.ResetDefaults();
        return true;
    };
    EXPECT_EQ(click(130), 1);
    EXPECT_EQ(g_VovDocBlock.Byte(52), 105) << "decrescendo start";
    EXPECT_EQ(g_VovDocBlock.Byte(51), 50) << "decrescendo end";
}

TEST_F(PropertiesModeTest, ApplyToAllChangesEveryMarkOfTheKindInOneRebuild)
{
    const int first = dynamic(kMezzoForte, 80, 100);
    const int forte = dynamic(kMezzoForte + 1, 80, 200);
    const int other = dynamic(kMezzoForte, 60, 100, 2);
    // dynamic() writes in m_nSystem, which stays 0 here, so the mark in the second system is made
    // by hand.
    m_System.SelectIn(1, 1);
    const int nextSystem = m_System.Writer().Record(OT_DYNS, SystemOfStaves::Box(40, 60));
    DynamicView(m_System.At(nextSystem)).m_bMark = kMezzoForte;
    m_Dialogs.m_fnObject = [](ObjectPropertiesDlg& d) {
        d.MoveSecond(110);
        return true; // apply to all is preset
    };
    // A result of 4 instead of the 1 for a single record: the edit reached other staves and the
    // next system.
    EXPECT_EQ(click(110), 4);
    m_System.Select(0);
    EXPECT_EQ(DynamicView(m_System.At(first)).m_bVelocity, 110);
    EXPECT_EQ(DynamicView(m_System.At(forte)).m_bVelocity, 80) << "another kind";
    m_System.Select(2);
    EXPECT_EQ(DynamicView(m_System.At(other)).m_bVelocity, 110);
    m_System.SelectIn(1, 1);
    EXPECT_EQ(DynamicView(m_System.At(nextSystem)).m_bVelocity, 110);
    EXPECT_EQ(m_Midi.m_nRebuilds, 1);
    EXPECT_EQ(m_Midi.m_aRebuildCalls.at(0).textId, 256);
    // One undo takes all of it back.
    Undo(m_System.score.header, nullptr);
    // Stave 2 was not the one clicked, so its old velocity of 60 shows that the single undo step
    // spans several staves.
    m_System.Select(2);
    EXPECT_EQ(DynamicView(m_System.At(other)).m_bVelocity, 60);
}

TEST_F(PropertiesModeTest, FutureFilesOnASlurWithNoneStoresTheNoneBit)
{
    const int at = pair(OT_SLUR, OT_SLUR_END, 9);
    CurveView(m_System.At(at)).m_bPlayback = 30;
    m_Dialogs.m_fnObject = [](ObjectPropertiesDlg& d) {
        // Slurs open with apply to all preset, as the table test shows; it is cleared so that the
        // edit stays with this one slur.
        d.bApplyToAll = false;
        d.bNone = true;
        d.bFutureFiles = true;
        return true;
    };
    EXPECT_EQ(click(130), 1);
    // None is the top bit, and the velocity stays in the bits under it: 0x80 | 30 is 158. The
    // default byte and the record take the same form, so turning None off again can bring back the
    // 30.
    EXPECT_EQ(g_VovDocBlock.Byte(99), 0x80 | 30);
    m_System.Select(0);
    EXPECT_EQ(CurveView(m_System.At(at)).m_bPlayback, 0x80 | 30);
}

TEST_F(PropertiesModeTest, TrillsOpenWithTheirModeAndTakeTheByte)
{
    const int at = pair(OT_TRIL, OT_TRIL_END, 5);
    // The byte holds mode and value together. 0x05 opens as a fixed duration of 5; fixed divisions
    // with a value of 8 come back as 0x48, which is 0x40 plus 8.
    LineView(m_System.At(at)).m_bPlayback = 0x05;
    m_Dialogs.m_fnTrill = [](TrillPropDlg& d) {
        d.nMode = kTrillFixedDivisions;
        d.nValue = 8;
        return true;
    };
    EXPECT_EQ(click(130), 1);
    ASSERT_TRUE(m_Dialogs.m_oTrill.has_value());
    EXPECT_EQ(m_Dialogs.m_oTrill->nMode, kTrillFixedDuration);
    EXPECT_EQ(m_Dialogs.m_oTrill->nValue, 5);
    m_System.Select(0);
    EXPECT_EQ(LineView(m_System.At(at)).m_bPlayback, 0x48);
}

TEST_F(PropertiesModeTest, AChordWithoutStemSettingsOpensNothing)
{
    m_System.Select(0);
    m_System.Writer().Chord(100, {StemPlan{}});
    m_System.Select(0);
    // As with the hairpin lacking its end, the script answers OK so that a 0 cannot be mistaken
    // for a Cancel.
    m_Dialogs.m_fnNote = [](CStemPropDlgModel&) { return true; };
    EXPECT_EQ(click(105), 0);
    EXPECT_EQ(m_Dialogs.m_nNoteOpened, 0);
}

TEST_F(PropertiesModeTest, ApplyToAllStaccatosReachesEveryStem)
{
    m_System.Select(0);
    const int chord = m_System.Writer().Chord(100, {StemPlan{}});
    // The stem record follows its chord's, 24 bytes further on. This stem gets a staccato because
    // a chord with a bare stem opens no dialog; the chord on stave 3 stays bare.
    const int stem = chord + 24;
    StemView(m_System.At(stem)).m_bArticulations = 0x80;
    m_System.Select(3);
    const int bare = m_System.Writer().Chord(200, {StemPlan{}}) + 24;
    m_Dialogs.m_fnNote = [](CStemPropDlgModel& d) {
        d.Tabs().at(0).nValue = 60;
        d.Tabs().at(0).bApplyToAll = true;
        return true;
    };
    EXPECT_EQ(click(105), 4);
    m_System.Select(3);
    EXPECT_EQ(StemView(m_System.At(bare)).m_abPlayback[0], 60) << "a stem without a staccato";
    EXPECT_EQ(m_Midi.m_nRebuilds, 1);
}

TEST_F(PropertiesModeTest, BothHalvesOfATwoStaffArpeggioTakeTheValue)
{
    int halves[2] = {0, 0};
    for (int stave = 0; stave < 2; ++stave) {
        m_System.Select(stave);
        halves[stave] = m_System.Writer().Record(OT_ARPG, SystemOfStaves::Box(90, 96));
        ArpeggioRecord& arpeggio = ArpeggioView(m_System.At(halves[stave]));
        // The two halves are separate records on separate staves, joined by the shared id, and
        // each names the full range from stave 0 to stave 1.
        arpeggio.m_wId = 12;
        arpeggio.m_bFirstStave = 0;
        arpeggio.m_bLastStave = 1;
        arpeggio.m_bDefault = 40;
    }
    // The stream of the stave that is not clicked: the edit has to reach it through the id, and
    // the undo has to restore it along with the clicked half.
    const std::vector<std::uint8_t> second = m_System.Stream(1);
    m_Dialogs.m_fnArpeggio = [](ArpeggioPropDlg& d) {
        d.nPosition = 0;
        return true;
    };
    EXPECT_EQ(click(93), 1);
    EXPECT_EQ(m_Dialogs.m_oArpeggio->nPosition, 2) << "40 opens in the middle";
    for (int stave = 0; stave < 2; ++stave) {
        m_System.Select(stave);
        EXPECT_EQ(ArpeggioView(m_System.At(halves[stave])).m_bDefault, 0) << stave;
    }
    Undo(m_System.score.header, nullptr);
    EXPECT_EQ(m_System.Stream(1), second) << "the other half comes back too";
}

TEST_F(PropertiesModeTest, ATupletTakesItsRatioFromRhythmicGroups)
{
    m_System.Select(0);
    const int at = m_System.Writer().Record(OT_TUPL, SystemOfStaves::Box(100, 160));
    // The ratio starts at 3:2, which the dialog must be handed, and the scripted answer 5:4 must
    // end up in the same two bytes.
    TupletView(m_System.At(at)).m_abRatio[0] = 3;
    TupletView(m_System.At(at)).m_abRatio[1] = 2;
    m_System.Select(0);
    EXPECT_EQ(click(130), 2) << "the stave drawn again: its bracket shows the ratio";
    EXPECT_EQ(m_Dialogs.m_aRatio, (std::vector<int>{3, 2}));
    m_System.Select(0);
    EXPECT_EQ(TupletView(m_System.At(at)).m_abRatio[0], 5);
    EXPECT_EQ(TupletView(m_System.At(at)).m_abRatio[1], 4);
}

} // namespace
