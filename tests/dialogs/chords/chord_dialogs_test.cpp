// The guitar chord dialogs driven as a user drives them: the label panel's
// spelling, browsing the variants of a label, the library saved even on
// Cancel, the chord editor's Add button, tools and barres, and Import of a
// damaged file. The default library lives in the test's own config folder.

#include "dialogs/chord_library_file.h"
#include "dialogs/chord_symbol.h"
#include "dialogs/ui/chord_label_panel.h"
#include "dialogs/ui/chord_library_dlg.h"
#include "dialogs/ui/chord_preview.h"
#include "dialogs/ui/chord_symbol_dlg.h"
#include "dialogs/ui/guch_edit_sheet.h"
#include "support/scripted_message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// Chords with the same label differ here just in the word of string 0, which the tests use to tell
// variants apart: 0x13 is a dot on row 3.
GuitarChord makeChord(std::uint8_t root, const char* tonality, std::uint16_t firstString)
{
    GuitarChord c{};
    ResetToDefaultChord(c);
    SetLabel(c, root, 0, tonality, "", "");
    c.m_awStrings[0] = firstString;
    return c;
}

constexpr std::uint8_t kC = 1;
constexpr std::uint8_t kE = 3;
constexpr std::uint8_t kG = 5;

// The user's default library holds C and three variants of G.
class ChordDialogs : public ::testing::Test
{
protected:
    // The order of appending fixes the indices the tests expect: C is 0 and the G variants 0x11,
    // 0x12 and 0x13 are 1, 2 and 3. The library is also saved, because CChordSymbolDlg is handed
    // no library and works on the default one.
    void SetUp() override
    {
        for (const GuitarChord& c : {makeChord(kC, "", 0x13), makeChord(kG, "", 0x11),
                                     makeChord(kG, "", 0x12), makeChord(kG, "", 0x13)})
            m_Library.AppendChord(c);
        ASSERT_TRUE(SaveDefaultChords(m_Library));
    }

    // Loads the default library afresh, so the count tells what is on disk and not what a dialog
    // holds in memory.
    static int savedCount()
    {
        ChordLibrary saved;
        return LoadDefaultChords(saved);
    }

    // Gives the board pixel for a string and a fret row. Half a row is taken off to hit the middle
    // of the cell: with rows 20 high, row 2 lies 30 below the grid's top and row 0 lies 10 above
    // it, where open and muted strings are marked. The grid must exist, so the tests show the
    // sheet before they click.
    static QPoint at(const CChordPreview& board, int string, int row)
    {
        const auto grid = board.GetGridRect();
        return {grid->m_rcGrid.left + string * grid->m_nColumn,
                grid->m_rcGrid.top + row * grid->m_nRow - grid->m_nRow / 2};
    }

    ScriptedMessageBox m_Messages;
    ChordLibrary m_Library;
};

// First in the file: no sheet of this program has copied a diagram yet.
TEST_F(ChordDialogs, PasteWaitsForTheFirstCopy)
{
    GuitarChord chord = makeChord(kC, "", 0x13);
    {
        // The copied diagram outlives its sheet: this one is destroyed at the end of the block,
        // and the later sheet still pastes from it.
        CGuchEditSheet first(kIdsChangeGuitarChord, chord, 0, nullptr, nullptr);
        EXPECT_FALSE(first.Frets()->Paste()->isEnabled());
        first.Frets()->findChild<QPushButton*>("1028")->click();
        EXPECT_TRUE(first.Frets()->Paste()->isEnabled());
    }
    // With string 0 cleared, the 0x13 found after the paste can come only from the copied diagram.
    chord.m_awStrings[0] = 0;
    CGuchEditSheet later(kIdsChangeGuitarChord, chord, 0, nullptr, nullptr);
    EXPECT_EQ(later.Tabs()->count(), 1);
    ASSERT_TRUE(later.Frets()->Paste()->isEnabled());
    later.Frets()->Paste()->click();
    EXPECT_EQ(later.Chord().m_awStrings[0], 0x13);
}

TEST_F(ChordDialogs, TypedMinIsShownShortUntilTheLongFormIsChecked)
{
    ChordSymbolChoice start;
    ResetToDefaultChord(start.m_Record.m_Chord);
    start.m_nFlags = kChordDefaultFlags | kChordShortTonality;
    CChordSymbolDlg dialog(start, nullptr);
    dialog.Initialise();
    CChordLabelPanel& label = *dialog.Label();
    EXPECT_FALSE(label.LongForm()->isChecked());
    // The typed text is the long spelling, but the preview follows the short-form flag and shows
    // Cm. Entry 2 of the list changes between m and min with the same flag.
    label.Tonality()->setEditText("min");
    EXPECT_EQ(label.Preview()->text(), "Cm");
    EXPECT_EQ(label.Tonality()->itemText(2), "m");
    label.LongForm()->click();
    EXPECT_EQ(label.Tonality()->itemText(2), "min");
    EXPECT_EQ(label.Preview()->text(), "Cmin");
    EXPECT_EQ(dialog.Choice().m_nFlags & kChordShortTonality, 0);
}

TEST_F(ChordDialogs, VariantsOfALabelAndThePrimaryOne)
{
    ChordSymbolChoice start;
    start.m_Record.m_Chord = makeChord(kG, "", 0x12);
    CChordSymbolDlg dialog(start, nullptr);
    dialog.Initialise();
    EXPECT_EQ(dialog.Index(), 2);
    EXPECT_EQ(dialog.Variants()->text(), "2/3");
    EXPECT_TRUE(dialog.Primary()->isEnabled());
    // Making the chord primary sorts the library again and moves it from index 2 to 1. The dialog
    // must follow the chord and not the index: the choice still holds 0x12, not the 0x11 that
    // stood at index 1 before.
    dialog.Primary()->click();
    // Sorted: the primary G comes first among its variants, after C.
    EXPECT_EQ(dialog.Index(), 1);
    EXPECT_EQ(dialog.Variants()->text(), "1/3");
    EXPECT_TRUE(dialog.Primary()->isChecked());
    EXPECT_EQ(dialog.Choice().m_Record.m_Chord.m_awStrings[0], 0x12);
}

TEST_F(ChordDialogs, ALabelWithoutALibraryChordShowsTheStaticText)
{
    ChordSymbolChoice start;
    start.m_Record.m_Chord = makeChord(kC, "", 0x13);
    CChordSymbolDlg dialog(start, nullptr);
    dialog.Initialise();
    EXPECT_TRUE(dialog.Button(1024)->isEnabled());
    // Combo entries start at 0 while root codes start at 1, so E, code 3, is entry 2. The library
    // has no E, which leaves the preview without a chord.
    dialog.Label()->Root()->setCurrentIndex(kE - 1);
    EXPECT_EQ(dialog.Preview()->Chord(), nullptr);
    EXPECT_FALSE(dialog.Preview()->text().isEmpty());
    EXPECT_FALSE(dialog.Button(1024)->isEnabled());
    EXPECT_FALSE(dialog.Button(1025)->isEnabled());
    EXPECT_EQ(dialog.Variants()->text(), "0/0");
    EXPECT_FALSE(dialog.Primary()->isEnabled());
    EXPECT_FALSE(dialog.Primary()->isChecked());
    EXPECT_EQ(dialog.Choice().m_Record.m_Chord.m_bGrid, 0);
}

TEST_F(ChordDialogs, CancelAfterDeleteStillSavesTheLibrary)
{
    ChordSymbolChoice start;
    start.m_Record.m_Chord = makeChord(kG, "", 0x13);
    CChordSymbolDlg dialog(start, nullptr);
    dialog.Initialise();
    ASSERT_EQ(dialog.Index(), 3);
    // The deleted chord was the last entry, so index 3 no longer exists and the dialog goes round
    // to the first G at index 1.
    dialog.Button(1025)->click();
    // The next G takes its place.
    EXPECT_EQ(dialog.Index(), 1);
    dialog.reject();
    EXPECT_EQ(savedCount(), 3);
    // Closing without a change writes nothing.
    const fs::path user = DefaultChordLibraryLocations().m_User;
    // The library no longer holds the chord in start, and opening the dialog with it must not
    // count as a change either. A rewrite would show in the file's time.
    const auto written = fs::last_write_time(user);
    CChordSymbolDlg again(start, nullptr);
    again.Initialise();
    again.reject();
    EXPECT_EQ(fs::last_write_time(user), written);
}

TEST_F(ChordDialogs, AddIsOfferedOnlyForAChordTheLibraryLacks)
{
    GuitarChord chord = makeChord(kG, "", 0x12);
    // The chord equals the library's second G, so there is nothing to add until its diagram is
    // changed.
    CGuchEditSheet sheet(kIdsAddGuitarChords, chord, 0, &m_Library, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.Tabs()->count(), 2);
    EXPECT_EQ(sheet.OkButton()->text(), "Add");
    EXPECT_EQ(sheet.CancelButton()->text(), "Done");
    EXPECT_FALSE(sheet.OkButton()->isEnabled());
    sheet.Tabs()->setCurrentWidget(sheet.Frets());
    CChordPreview& board = *sheet.Frets()->Board();
    // A dot on string 3, row 2 makes a diagram the library lacks under a label it has, so Add
    // becomes available but has to ask.
    QTest::mouseClick(&board, Qt::LeftButton, {}, at(board, 3, 2));
    EXPECT_EQ(sheet.Chord().m_awStrings[3], kMarkDot | 2);
    EXPECT_TRUE(sheet.OkButton()->isEnabled());
    // An existing label asks first; No adds nothing.
    m_Messages.Script(platform::MsgAnswer::No);
    sheet.OkButton()->click();
    ASSERT_EQ(m_Messages.Calls().size(), 1u);
    EXPECT_EQ(m_Messages.Calls()[0].textId, 104);
    EXPECT_EQ(m_Library.Count(), 4);
}

TEST_F(ChordDialogs, TheCrossToolPlacesDotsOnFrets)
{
    GuitarChord chord = makeChord(kC, "", 0);
    CGuchEditSheet sheet(kIdsChangeGuitarChord, chord, 0, nullptr, nullptr);
    sheet.show();
    CChordFretsPage& page = *sheet.Frets();
    CChordPreview& board = *page.Board();
    page.SelectTool(CChordFretsPage::kCrossTool);
    QTest::mouseClick(&board, Qt::LeftButton, {}, at(board, 0, 0));
    EXPECT_EQ(sheet.Chord().m_awStrings[0], kMarkCross);
    // On a fret row the cross tool sets a dot, and the present tool switches to the dot tool with
    // it. PresentTool is called on the class, so the selection is not tied to one sheet.
    QTest::mouseClick(&board, Qt::LeftButton, {}, at(board, 1, 2));
    EXPECT_EQ(sheet.Chord().m_awStrings[1], kMarkDot | 2);
    EXPECT_EQ(CChordFretsPage::PresentTool(), CChordFretsPage::kDotTool);
    // The right button clears the string even when it misses the mark's row: the dot is on row 2,
    // the click on row 3, and the whole word becomes 0.
    QTest::mouseClick(&board, Qt::RightButton, {}, at(board, 1, 3));
    EXPECT_EQ(sheet.Chord().m_awStrings[1], 0);
}

// A barre is stored in the word of the string where the drag starts, with its row and end string
// packed in. Dragging from string 1 to 4 on row 1 puts row 1 and end 4 into string 1's word; a
// drag that ends at or left of its start leaves that word 0.
TEST_F(ChordDialogs, ABarreEndsRightOfItsStartOrVanishes)
{
    struct Case {
        int from;
        int to;
        std::uint16_t word;
    } cases[] = {
        {1, 4, static_cast<std::uint16_t>(kMarkBarre | 1 << kBarreRowShift | 4 << kBarreEndShift)},
        {4, 0, 0}, // leftward
        {2, 2, 0}, // a barre of one string
    };
    for (const Case& c : cases) {
        GuitarChord chord = makeChord(kC, "", 0);
        CGuchEditSheet sheet(kIdsChangeGuitarChord, chord, 0, nullptr, nullptr);
        sheet.show();
        CChordFretsPage& page = *sheet.Frets();
        CChordPreview& board = *page.Board();
        page.SelectTool(CChordFretsPage::kBarreTool);
        QTest::mousePress(&board, Qt::LeftButton, {}, at(board, c.from, 1));
        QTest::mouseMove(&board, at(board, c.to, 1));
        QTest::mouseRelease(&board, Qt::LeftButton, {}, at(board, c.to, 1));
        EXPECT_EQ(sheet.Chord().m_awStrings[c.from], c.word) << c.from << " to " << c.to;
    }
}

TEST_F(ChordDialogs, ADamagedImportKeepsTheDialogOpenAndTheLibrary)
{
    const fs::path damaged = fs::temp_directory_path() / "orvanta_chord_dialogs_cut.gcl";
    {
        // A version 3 header that promises more chords than follow.
        std::ofstream out{damaged, std::ios::binary};
        // The bytes are the mark glib, then version 3 and the count 10 as four-byte numbers,
        // lowest byte first. Nine records of 56 bytes follow, one short of the count.
        const char header[] = {'g', 'l', 'i', 'b', 3, 0, 0, 0, 10, 0, 0, 0};
        out.write(header, sizeof header);
        out.write(std::string(9 * 56, '\0').data(), 9 * 56);
    }
    CChordLibraryDlg files(m_Library, nullptr);
    int asked = 0;
    // Takes the place of the file dialog, so no window waits for input. The argument must be
    // false, because Import picks a file to read.
    files.m_chooseFile = [&](bool save) -> std::optional<fs::path> {
        ++asked;
        EXPECT_FALSE(save);
        return damaged;
    };
    files.findChild<QPushButton*>("1025")->click();
    EXPECT_EQ(asked, 1);
    // The failed import does not end the dialog, which is why the same object can still take the
    // Clear click below.
    EXPECT_EQ(files.result(), CChordLibraryDlg::kClosed);
    EXPECT_EQ(m_Library.Count(), 4);
    ASSERT_EQ(m_Messages.Calls().size(), 1u);
    EXPECT_NE(m_Messages.Calls()[0].Text().find(damaged.string()), std::string::npos);
    // Clear ends the dialog at once.
    files.findChild<QPushButton*>("1027")->click();
    EXPECT_EQ(files.result(), CChordLibraryDlg::kCleared);
    EXPECT_EQ(m_Library.Count(), 0);
    fs::remove(damaged);
}

} // namespace

namespace
{

// A symbol transposed to G keeps its old diagram: without asking, it takes
// the first G of the library; an exact chord keeps its own; a label the
// library lacks is left alone.
TEST_F(ChordDialogs, TranspositionLooksTheNewLabelUp)
{
    // No stored G has 0x20, so the first symbol falls back to index 1 and takes its word 0x11. The
    // second matches the G at index 3 exactly. The library has no E, so the third gives -1 and
    // keeps 0x20.
    struct Case {
        GuitarChord symbol;
        int index;
        std::uint16_t firstString;
    } cases[] = {
        {makeChord(kG, "", 0x20), 1, 0x11},
        {makeChord(kG, "", 0x13), 3, 0x13},
        {makeChord(kE, "", 0x20), -1, 0x20},
    };
    for (const Case& c : cases) {
        ChordSymbolChoice choice;
        choice.m_Record.m_Chord = c.symbol;
        // The box belongs to the symbol's place in the score, so taking over a library chord must
        // leave it alone; its left edge is checked afterwards.
        choice.m_Record.m_Header.m_rcBox = {10, -80, 80, -10};
        EXPECT_EQ(LookUpChordForTransposition(choice, 0, nullptr), c.index);
        EXPECT_EQ(choice.m_Record.m_Chord.m_awStrings[0], c.firstString);
        EXPECT_EQ(choice.m_Record.m_Header.m_rcBox.left, 10);
    }
}

} // namespace
