// The articulation tool and a tuplet's properties in the real program on an
// X display of the test's own: four quarters on the first stave, the last
// two a triplet. "O" and a band mark the first two; F3 shows the
// Articulations palette, its Staccato is clicked, "C" chooses Insert mode,
// then the upper half of a marked stem is clicked; Edit > Edit Mode > Properties and a click on the triplet's
// bracket open Rhythmic Groups, where 5, Tab, 4 and Return make it 5:4;
// Ctrl+S. The saved file holds a staccato above each marked stem only and
// the tuplet's new ratio. Screenshots symbol_tools_*.png show each step.

#include "dialogs/arpeggio_prop_dlg.h"
#include "dialogs/new_doc_dialog.h"
#include "dialogs/stem_prop_dlg.h"
#include "editops/note_insertion.h"
#include "editops/stem_group_records.h"
#include "palettes/tool_button_icon.h"
#include "score_files.h"
#include "score_window.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the program tests compile in batches, beside
// other window tests with helpers of the same names.
namespace symbol_tools_window
{
namespace
{

constexpr int kMiddleLine = 132;
constexpr int kFirstX = 900;
constexpr int kNoteGap = 300;
constexpr int kNotes = 4;
constexpr int kTripletFirst = 2; // the triplet begins at the third note
constexpr int kStaccatoAbove = 0x80;
constexpr int kStaccatoBits = 0xC0;
// Staccato's place in the Articulations palette, and the palette's frame.
constexpr int kStaccatoButton = 4;
constexpr int kPaletteBorder = 2;

// What the test reads back: each stem's articulation byte (21) and page
// box, and the first tuplet's ratio and page box.
struct Written {
    std::vector<int> articulations;
    std::vector<LRect> stems;
    std::vector<int> ratio;
    LRect tuplet{};
};

Written readScore(const std::string& path)
{
    Written written;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return written;
    CScore* score = doc.GetScore();
    ScoreContext* context = score->GetContext();
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, 0) == 0 || SelectPage(context, 0, 0) == 0 ||
        SelectSystem(context, 0, 0) == 0 || SelectStave(context, 0, 0) == 0)
        return written;
    std::vector<int> stems;
    int tuplet = -1;
    for (const std::uint8_t* record = FirstObject(context, 0); record != nullptr;
         record = NextObject(context, 0)) {
        if (GetObjectType(record) == OT_STEM) {
            written.articulations.push_back(StemView(record).m_bArticulations);
            stems.push_back(GetObjectOffset(context, 0));
        } else if (GetObjectType(record) == OT_TUPL && tuplet < 0) {
            written.ratio = {TupletView(record).m_abRatio[0], TupletView(record).m_abRatio[1]};
            tuplet = GetObjectOffset(context, 0);
        }
    }
    for (int stem : stems) {
        LRect box{};
        CObjCursor(score, 0, stem).GetPageBounds(box);
        written.stems.push_back(box);
    }
    if (tuplet >= 0)
        CObjCursor(score, 0, tuplet).GetPageBounds(written.tuplet);
    ResetCursor(context, 0);
    return written;
}

bool writeScore(const std::string& path, SRect& stave)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    if (CreateFromNewDocDialog(doc, record) != 1)
        return false;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, 0) == 0 || SelectPage(context, 0, 0) == 0 ||
        SelectSystem(context, 0, 0) == 0 || SelectStave(context, 0, 0) == 0)
        return false;
    stave = *GetStaveRect(context, 0);
    const int height = stave.bottom - stave.top;
    const auto middle = static_cast<std::int16_t>(stave.bottom - ((height * (kMiddleLine - 128)) >> 3));
    for (int n = 0; n < kNotes; ++n) {
        NoteEntry note;
        if (InsertNoteAt(context, {static_cast<std::int16_t>(kFirstX + n * kNoteGap), middle}, note) < 0)
            return false;
    }
    const auto from = static_cast<std::int16_t>(kFirstX + kTripletFirst * kNoteGap - kNoteGap / 3);
    const auto to = static_cast<std::int16_t>(kFirstX + (kNotes - 1) * kNoteGap + kNoteGap / 3);
    if (InsertTupletOverRect(context, SRect{from, stave.top, to, stave.bottom}, 3, 2) < 0)
        return false;
    ResetCursor(context, 0);
    return doc.DoSave(path, true);
}

// A new score with kNotes quarters on its first stave from kFirstX, every
// kNoteGap; the stave's page rectangle.
bool writeQuarters(const std::string& path, SRect& stave)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    if (CreateFromNewDocDialog(doc, record) != 1)
        return false;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, 0) == 0 || SelectPage(context, 0, 0) == 0 ||
        SelectSystem(context, 0, 0) == 0 || SelectStave(context, 0, 0) == 0)
        return false;
    stave = *GetStaveRect(context, 0);
    const int height = stave.bottom - stave.top;
    const auto middle =
        static_cast<std::int16_t>(stave.bottom - ((height * (kMiddleLine - 128)) >> 3));
    for (int n = 0; n < kNotes; ++n) {
        NoteEntry note;
        if (InsertNoteAt(context, {static_cast<std::int16_t>(kFirstX + n * kNoteGap), middle},
                         note) < 0)
            return false;
    }
    ResetCursor(context, 0);
    return doc.DoSave(path, true);
}

// The Dynamics palette (F8) and its "mf", by the palette's geometry.
constexpr int kMezzoForteButton = 10;
// The volume "mf" brings (controller 7), as the settings' table gives it.
constexpr int kMezzoForteVolume = 85;

// A score of two staves a system: on the first stave a quarter with a
// staccato at kFirstX, and across both staves an arpeggio of spread 40
// further right. The page boxes of the staccato's stem and of the
// arpeggio's upper half.
struct Marked {
    LRect stem{};
    LRect arpeggio{};
};

constexpr int kArpeggioX = 1500;
constexpr int kArpeggioSpread = 40;
constexpr int kArpeggioId = 12;

bool writeMarkedScore(const std::string& path, Marked& marked)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_nStavesPerSystem = 2;
    record.m_StaffTable.m_nCount = 2;
    for (int n = 0; n < 2; ++n) {
        StaffEntry& entry = record.m_StaffTable.m_aEntries[n];
        entry = {};
        entry.m_bPart = static_cast<std::uint8_t>(n);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(n);
        entry.m_nGapBelow = 200;
    }
    record.m_StaffTable.m_nDefined = 1;
    if (CreateFromNewDocDialog(doc, record) != 1)
        return false;
    CScore* score = doc.GetScore();
    ScoreContext* context = score->GetContext();
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, 0) == 0 || SelectPage(context, 0, 0) == 0 ||
        SelectSystem(context, 0, 0) == 0 || SelectStave(context, 0, 0) == 0)
        return false;
    const SRect stave = *GetStaveRect(context, 0);
    const int height = stave.bottom - stave.top;
    const auto middle = static_cast<std::int16_t>(stave.bottom - ((height * (kMiddleLine - 128)) >> 3));
    const int chord = InsertNoteAt(context, {static_cast<std::int16_t>(kFirstX), middle}, NoteEntry{});
    if (chord < 0)
        return false;
    for (const std::uint8_t* record = FirstObject(context, 0); record != nullptr;
         record = NextObject(context, 0))
        if (GetObjectType(record) == OT_STEM) {
            StemView(GetObjectStream(context, 0) + GetObjectOffset(context, 0)).m_bArticulations =
                kStaccatoAbove;
            CObjCursor(score, 0, GetObjectOffset(context, 0)).GetPageBounds(marked.stem);
            break;
        }
    for (int half = 0; half < 2; ++half) {
        if (SelectStave(context, 0, half) == 0)
            return false;
        StaveWriter writer(context, 0);
        const int at = writer.Record(OT_ARPG, SRect{kArpeggioX - 20, 0, kArpeggioX, 160});
        ArpeggioRecord& arpeggio = ArpeggioView(writer.At(at));
        arpeggio.m_wId = kArpeggioId;
        arpeggio.m_bFirstStave = 0;
        arpeggio.m_bLastStave = 1;
        arpeggio.m_bDefault = kArpeggioSpread;
        if (half == 0)
            CObjCursor(score, 0, at).GetPageBounds(marked.arpeggio);
    }
    ResetCursor(context, 0);
    return doc.DoSave(path, true);
}

// The staccato's performance byte of the first stem and the spread of
// each arpeggio half.
std::vector<int> propertiesOf(const std::string& path)
{
    std::vector<int> values;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return values;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, 0) == 0 || SelectPage(context, 0, 0) == 0 ||
        SelectSystem(context, 0, 0) == 0)
        return values;
    for (int stave = 0; stave < 2 && SelectStave(context, 0, stave) != 0; ++stave)
        for (const std::uint8_t* record = FirstObject(context, 0); record != nullptr;
             record = NextObject(context, 0)) {
            if (stave == 0 && GetObjectType(record) == OT_STEM)
                values.push_back(StemView(record).m_abPlayback[0]);
            else if (GetObjectType(record) == OT_ARPG)
                values.push_back(ArpeggioView(record).m_bDefault);
        }
    ResetCursor(context, 0);
    return values;
}

// The measure number of every barline of the first stave of each system
// of the first page: what the systems' measure labels show.
std::vector<int> measureNumbersOf(const std::string& path)
{
    std::vector<int> numbers;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return numbers;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, 0) == 0 || SelectPage(context, 0, 0) == 0)
        return numbers;
    for (int system = 0; SelectSystem(context, 0, system) != 0 && SelectStave(context, 0, 0) != 0;
         ++system)
        for (const std::uint8_t* record = FirstObject(context, 0); record != nullptr;
             record = NextObject(context, 0))
            if (GetObjectType(record) == OT_BARL)
                numbers.push_back(BarlineView(record).m_nMeasure);
    ResetCursor(context, 0);
    return numbers;
}

class SymbolToolsWindow : public ScoreWindowTest
{
};

} // namespace

TEST_F(SymbolToolsWindow, StaccatoOnTheMarkedStemsAndATupletsRatioThroughItsProperties)
{
    const std::string path = PathOf("Symbols.vov");
    SRect stave{};
    ASSERT_TRUE(writeScore(path, stave));
    const Written before = readScore(path);
    ASSERT_EQ(before.articulations, std::vector<int>(kNotes, 0));
    ASSERT_EQ(before.ratio, (std::vector<int>{3, 2}));

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Symbols.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("symbol_tools_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";

    // "O": Select mode; a band over the first two notes.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key o");
    constexpr int kAround = 120;
    Shell("xdotool mousemove --sync " + page.At(kFirstX - kAround, stave.top - kAround) +
          " mousedown 1 mousemove --sync " +
          page.At(kFirstX + kNoteGap + kAround, stave.bottom + kAround) + " mouseup 1");
    Screenshot("symbol_tools_marked.png");

    // F3: the Articulations palette; its Staccato button by the palette's
    // geometry.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key F3");
    const std::string palette = WaitForWindow("^Articulations$");
    ASSERT_FALSE(palette.empty()) << "F3 showed no Articulations palette";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + palette);
    const int columns =
        std::max((ShellValue(geometry, "WIDTH") - 2 * kPaletteBorder) / kToolButtonSize, 1);
    const int buttonX = ShellValue(geometry, "X") + kPaletteBorder +
                        (kStaccatoButton % columns) * kToolButtonSize + kToolButtonSize / 2;
    const int buttonY = ShellValue(geometry, "Y") + kPaletteBorder +
                        (kStaccatoButton / columns) * kToolButtonSize + kToolButtonSize / 2;
    Shell("xdotool mousemove --sync " + std::to_string(buttonX) + " " + std::to_string(buttonY) +
          " click 1");
    // "C": Insert mode, where the tool applies; a click in the upper half
    // of the first marked stem.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key c");
    const LRect& stem = before.stems.at(0);
    Shell("xdotool mousemove --sync " +
          page.At((stem.left + stem.right) / 2, stem.top + (stem.bottom - stem.top) / 4) +
          " click 1");
    Screenshot("symbol_tools_staccato.png");

    // Edit > Edit Mode > Properties; a click on the triplet's bracket,
    // between its two notes.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no Edit Mode menu after m";
    ASSERT_TRUE(KeyClosingAWindow("p")) << "Properties did not close the menu";
    const LRect& bracket = before.tuplet;
    Shell("xdotool mousemove --sync " +
          page.At((bracket.left + bracket.right) / 2, (bracket.top + bracket.bottom) / 2) +
          " click 1");
    const std::string dialog = WaitForWindow("^Rhythmic Groups$");
    ASSERT_FALSE(dialog.empty()) << "a click on the tuplet showed no Rhythmic Groups";
    // The bracket's number, above its middle.
    const int numberX = page.X((bracket.left + bracket.right) / 2) - 8;
    const int numberY = page.Y(bracket.top) - 12;
    const std::vector<int> three =
        ImageGreys(Screenshot("symbol_tools_tuplet.png"), numberX, numberY, 16, 16);
    ASSERT_TRUE(Focus(dialog));
    Shell("xdotool key --delay 50 ctrl+a 5 Tab ctrl+a 4");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left Rhythmic Groups open";
    const std::string shown = ScreenshotShowing("symbol_tools_after.png", [&](const std::string& shot) {
        return ImageGreys(shot, numberX, numberY, 16, 16) != three;
    });
    EXPECT_NE(ImageGreys(shown, numberX, numberY, 16, 16), three) << "the bracket still shows 3";
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    Quit(*running);

    const Written after = readScore(path);
    ASSERT_EQ(after.articulations.size(), static_cast<std::size_t>(kNotes));
    for (int n = 0; n < kNotes; ++n)
        EXPECT_EQ(after.articulations[static_cast<std::size_t>(n)] & kStaccatoBits,
                  n < kTripletFirst ? kStaccatoAbove : 0)
            << "stem " << n;
    EXPECT_EQ(after.ratio, (std::vector<int>{5, 4}));
}

// "mf" put under the first of four quarters plays from that note: saved as
// "MIDI Format 1", the volume it brings (controller 7, 85) comes at the
// first note's tick, as mido reads the file.
TEST_F(SymbolToolsWindow, AMarkUnderTheFirstNotePlaysFromIt)
{
    const std::string path = PathOf("Dynamics.vov");
    SRect stave{};
    ASSERT_TRUE(writeQuarters(path, stave));

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Dynamics.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("dynamics_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key F8");
    const std::string palette = WaitForWindow("^Dynamics$");
    ASSERT_FALSE(palette.empty()) << "F8 showed no Dynamics palette";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + palette);
    const int columns =
        std::max((ShellValue(geometry, "WIDTH") - 2 * kPaletteBorder) / kToolButtonSize, 1);
    const int buttonX = ShellValue(geometry, "X") + kPaletteBorder +
                        (kMezzoForteButton % columns) * kToolButtonSize + kToolButtonSize / 2;
    const int buttonY = ShellValue(geometry, "Y") + kPaletteBorder +
                        (kMezzoForteButton / columns) * kToolButtonSize + kToolButtonSize / 2;
    Shell("xdotool mousemove --sync " + std::to_string(buttonX) + " " + std::to_string(buttonY) +
          " click 1");
    // "C": Insert mode; a click a staff space under the staff, below the
    // middle of the first note's head.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key c");
    const int space = (stave.bottom - stave.top) / 4;
    Shell("xdotool mousemove --sync " + page.At(kFirstX + space / 2, stave.bottom + space) +
          " click 1");
    Screenshot("dynamics_mf.png");

    const std::string song = PathOf("Dynamics.mid");
    ASSERT_TRUE(SaveAsMidiFormat1(main, song)) << "no MIDI file written";
    // Each note's start and each volume, in ticks from the song's start.
    const std::string events =
        Shell("/usr/bin/python3 -c \"import mido, sys\n"
              "for t in mido.MidiFile(sys.argv[1]).tracks:\n"
              "    now = 0\n"
              "    for m in t:\n"
              "        now += m.time\n"
              "        if m.type == 'note_on' and m.velocity > 0: print('note', now)\n"
              "        if m.type == 'control_change' and m.control == 7: print('volume', now, "
              "m.value)\" '" +
              song + "'");
    std::istringstream read(events);
    std::vector<int> notes;
    std::vector<std::pair<int, int>> volumes;
    for (std::string kind; read >> kind;) {
        int tick = 0;
        read >> tick;
        if (kind == "note") {
            notes.push_back(tick);
        } else {
            int value = 0;
            read >> value;
            volumes.emplace_back(tick, value);
        }
    }
    ASSERT_EQ(notes.size(), static_cast<std::size_t>(kNotes)) << events;
    const auto mezzoForte = std::find_if(volumes.begin(), volumes.end(), [](const auto& volume) {
        return volume.second == kMezzoForteVolume;
    });
    ASSERT_NE(mezzoForte, volumes.end()) << "no volume of mf: " << events;
    EXPECT_EQ(mezzoForte->first, notes.front()) << events;
    // The changed score would be asked about: the test ends the program.
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}

// Edit > Edit Mode > Properties, then a click on a record, opens its
// dialog: Escape changes nothing; the staccato's Note Properties take End
// on their slider (reached with Tab from the tabs), the arpeggio's Home,
// both with Return; Ctrl+S saves the new values, Ctrl+Z twice and Ctrl+S
// the old ones.
TEST_F(SymbolToolsWindow, NoteAndArpeggioPropertiesOpenedInPropertiesMode)
{
    const std::string path = PathOf("Marked.vov");
    Marked marked;
    ASSERT_TRUE(writeMarkedScore(path, marked));
    const std::vector<int> before = propertiesOf(path);
    ASSERT_EQ(before.size(), 3u) << "a stem and two arpeggio halves";
    const std::vector<int> measures = measureNumbersOf(path);
    ASSERT_FALSE(measures.empty());
    // The slider's end for a staccato, as the dialog's model gives it.
    StemRecord staccato{};
    staccato.m_bArticulations = kStaccatoAbove;
    CStemPropDlgModel model;
    model.LoadFromStem(staccato);
    ASSERT_FALSE(model.Tabs().empty());
    ArpeggioPropDlg spread;
    spread.nPosition = 0;
    const std::vector<int> expected = {model.Tabs().front().nMaximum, spread.GetSpreadValue(),
                                       spread.GetSpreadValue()};
    ASSERT_NE(expected, before);

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Marked.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("symbol_tools_properties_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no Edit Mode menu after m";
    ASSERT_TRUE(KeyClosingAWindow("p")) << "Properties did not close the menu";

    struct Row {
        const char* caption;
        LRect box;
        const char* keys; // before Return
        const char* shot;
    };
    const Row rows[] = {
        {"Note Properties", marked.stem, "Tab End", "symbol_tools_note_properties.png"},
        {"Arpeggio Properties", marked.arpeggio, "Home", "symbol_tools_arpeggio_properties.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        const std::string click = "xdotool mousemove --sync " +
                                  page.At((row.box.left + row.box.right) / 2,
                                          (row.box.top + row.box.bottom) / 2) +
                                  " click 1";
        for (const bool keep : {false, true}) {
            ASSERT_TRUE(Focus(main));
            Shell(click);
            const std::string dialog = WaitForWindow("^" + std::string(row.caption) + "$");
            ASSERT_FALSE(dialog.empty()) << "the click showed no dialog";
            ASSERT_TRUE(Focus(dialog));
            if (!keep) {
                ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the dialog open";
                continue;
            }
            Screenshot(row.shot);
            Shell("xdotool key --delay 50 " + std::string(row.keys));
            ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the dialog open";
        }
    }
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    EXPECT_EQ(propertiesOf(path), expected);
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key --delay 50 ctrl+z ctrl+z");
    Screenshot("symbol_tools_properties_undone.png");
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S after Undo did not save";
    Quit(*running);
    EXPECT_EQ(propertiesOf(path), before) << "Undo gives the old values back";
    // The arpeggios stand after the first system's closing barline in its
    // streams: the renumbering of the undos still opens no measure there.
    EXPECT_EQ(measureNumbersOf(path), measures) << "the undos renumbered the measures";
}

} // namespace symbol_tools_window
