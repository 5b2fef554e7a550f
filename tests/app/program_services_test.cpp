// The program's own start-up of its services, headless: every slot in the
// list of service slots is either filled or named as pending, and so is
// every service of the score windows it makes; what the program installs
// for new scores reaches them (the user's instrument templates, and room
// for their names left of the systems), and percussion staves play the drum
// set the user stores.

#include "app/app_settings.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/error_check_host.h"
#include "app/program_services.h"
#include "app/score_document.h"
#include "app/score_view.h"
#include "app/service_slots.h"
#include "app_fixture.h"
#include "dialogs/instemp_file.h"
#include "dialogs/new_doc_dialog.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "dialogs/template_file_paths.h"
#include "midi/conversion/drum_set.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/note_key.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/channel_events.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "store/records/staff_records.h"
#include "store/stave_walk.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/drum_track_command.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

using ProgramServicesTest = AppFixture;

constexpr int kWalk = 3;

// The left indent of the first system of score part 0 as the score keeps
// it, and the part-name overhang the page drawing measures for it.
struct FirstSystemIndent {
    int kept = -1;
    int measured = -1;
};

FirstSystemIndent firstSystemIndent(CScore& score)
{
    FirstSystemIndent indent;
    ScoreContext* context = score.GetContext();
    ResetCursor(context, kWalk);
    if (SelectScorePart(context, kWalk, 0) && SelectPage(context, kWalk, 0) &&
        SelectSystem(context, kWalk, 0)) {
        indent.kept = GetLevelStaffTable(context, kWalk)->m_nLeftIndent;
        CScoreRenderer staves(score);
        CPageRenderer pages(score, staves);
        indent.measured = pages.GetNameOverhang(kWalk, nullptr);
    }
    ResetCursor(context, kWalk);
    return indent;
}

// A name as long as the file keeps (25 characters).
constexpr char kLongName[] = "Contrabass Sarrusophone E";
static_assert(sizeof kLongName == sizeof InstrumentTemplate::m_szName);

// The built-in templates, each renamed to the long name.
InstrumentTemplateTable longNamedTemplates()
{
    InstrumentTemplateTable table{};
    LoadDefaultInstrumentTemplates(table);
    for (int i = 0; i < GetTemplateCount(table); ++i)
        std::memcpy(table.m_aEntries[i].m_szName, kLongName, sizeof kLongName);
    return table;
}

// The keys of the notes the MIDI document bound to the score plays.
std::vector<int> playedKeys(ScoreHeader* header)
{
    std::vector<int> keys;
    CMidDoc* midi = MidiLinkFind(header, nullptr);
    if (midi == nullptr)
        return keys;
    const CMidiSequence& song = midi->GetSequence();
    for (int slot = 0; slot < song.GetTrackArraySize(); ++slot) {
        const CMidiTrack* track = song.GetTrackBySlot(slot);
        if (track == nullptr)
            continue;
        const CEventList& events = track->GetEvents();
        std::uint16_t at = events.GetHead();
        while (const auto* event = static_cast<const CMidiEvent*>(events.Step(at, true)))
            if (event->IsNoteOn())
                keys.push_back(static_cast<const CChannelEvent*>(event)->GetData1());
    }
    return keys;
}

// Playback > Drum Set's dialog connecting one staff position to a drum.
struct ConnectingDrumSetDialog : IDrumSetDialog {
    int position = 0;
    std::uint8_t key = 0;
    bool DoModal(DrumSetKeys& keys) override
    {
        keys[static_cast<std::size_t>(position - kFirstDrumPosition)] = key;
        return true;
    }
};

} // namespace

// Every slot the program fills is filled once its services are made, and
// every other one is named in the list with what will fill it; a score
// window the program makes gives its notation view every service but those
// the list names as the view's own. When the services go, nothing is left
// installed that could point at them.
TEST_F(ProgramServicesTest, EverySlotIsInstalledOrNamedAsPending)
{
    {
        const CProgramServices services;
        CDocTemplate scoreTemplate{kDocKindScore, 0, {}, {}, 0};
        std::uint32_t modes = 0;
        CScoreDocument document{scoreTemplate, ScoreDocumentContext{&modes}};
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(document.GetModel(), record), 1);
        const CScoreView window(document, &modes);
        ASSERT_NE(window.Window(), nullptr);
        for (const ViewServiceEntry& service : ViewServices()) {
            SCOPED_TRACE(std::string(service.name));
            const bool given = service.isGiven(window.Window()->Services());
            if (service.filler == SlotFiller::Program)
                EXPECT_TRUE(given) << "left on its default: " << service.filledBy;
            else
                EXPECT_FALSE(given) << "given by the program: the list still names the "
                                       "default as the program's: "
                                    << service.filledBy;
        }
        for (const ServiceSlotEntry& slot : ServiceSlots()) {
            SCOPED_TRACE(std::string(slot.name));
            switch (slot.filler) {
            case SlotFiller::Program:
                EXPECT_TRUE(slot.isInstalled()) << "runs on its default: " << slot.filledBy;
                break;
            case SlotFiller::Application:
                EXPECT_FALSE(slot.isInstalled()) << "installed before the application starts";
                break;
            case SlotFiller::Pending:
            case SlotFiller::TestsOnly:
                EXPECT_FALSE(slot.isInstalled())
                    << "installed by the program: the list still names it as left to "
                    << slot.filledBy;
                break;
            }
        }
    }
    for (const ServiceSlotEntry& slot : ServiceSlots()) {
        EXPECT_FALSE(slot.isInstalled()) << slot.name << " left installed";
    }
}

// The slots the application object fills are filled once it has started.
TEST_F(ProgramServicesTest, TheApplicationFillsItsSlotsAsItStarts)
{
    ASSERT_TRUE(Start());
    for (const ServiceSlotEntry& slot : ServiceSlots()) {
        if (slot.filler == SlotFiller::Application) {
            EXPECT_TRUE(slot.isInstalled()) << slot.name;
        }
    }
}

// A user who never stored a drum set starts with the default one connected
// (the Drum Set dialog and the percussion staves read the stored block).
TEST_F(ProgramServicesTest, AFreshStartConnectsTheDefaultDrumSet)
{
    const CProgramServices services;
    LoadSettings();
    const std::span<const std::uint8_t> stored(g_DrumSetBlock.m_abBytes);
    EXPECT_TRUE(std::equal(kDefaultDrumSet.begin(), kDefaultDrumSet.end(), stored.begin()));
}

// File > New with the user's own instrument templates: the score starts
// from the user's file, and its first system is indented by what the page
// drawing measures for the long names, more than for the shipped ones.
TEST_F(ProgramServicesTest, ANewScoreTakesTheUsersTemplatesAndRoomForTheirNames)
{
    const CProgramServices services;
    const std::filesystem::path userFile = InstrumentTemplateFileLocations().m_User;
    ASSERT_EQ(userFile.string().rfind(PathOf("XDG_CONFIG_HOME"), 0), 0u) << userFile;
    ASSERT_TRUE(WriteInstrumentTemplateFile(longNamedTemplates(), userFile));

    CEMFDoc longNames;
    NewScoreSettings record = StoredNewDocumentRecord();
    ASSERT_EQ(CreateFromNewDocDialog(longNames, record), 1);
    EXPECT_STREQ(longNames.GetScore()->GetContext()->m_Templates.m_aEntries[0].m_szName, kLongName);
    const FirstSystemIndent wide = firstSystemIndent(*longNames.GetScore());
    EXPECT_GT(wide.kept, 0);
    EXPECT_EQ(wide.kept, wide.measured);

    std::filesystem::remove(userFile);
    CEMFDoc shippedNames;
    record = StoredNewDocumentRecord();
    ASSERT_EQ(CreateFromNewDocDialog(shippedNames, record), 1);
    EXPECT_STREQ(shippedNames.GetScore()->GetContext()->m_Templates.m_aEntries[0].m_szName,
                 "PianoR");
    const FirstSystemIndent narrow = firstSystemIndent(*shippedNames.GetScore());
    EXPECT_EQ(narrow.kept, narrow.measured);
    EXPECT_GT(wide.kept, narrow.kept) << "the long names take more room";
}

// What the structure dialogs and the Error Check ask of the program's score
// windows: the active window highlights cursor 0's system while a dialog is
// open and shows the system a step went to, and the Error Check's stave is
// shown one staff height below the top.
TEST_F(ProgramServicesTest, ScoreWindowsFollowTheStructureDialogsAndTheErrorCheck)
{
    const CProgramServices services;
    ASSERT_TRUE(Start());
    auto* document =
        dynamic_cast<CScoreDocument*>(App().OpenDocumentFile(ScoreFile("walk.vov", 2)));
    ASSERT_NE(document, nullptr);
    CEMFDoc& model = document->GetModel();
    CScore& score = *model.GetScore();
    CEMFView* view = document->Windows().FindActiveView();
    ASSERT_NE(view, nullptr);
    constexpr int kZoom100 = 9;
    view->SetZoom(kZoom100);

    StructureDialogHooks& hooks = StructureHooks();
    ASSERT_TRUE(hooks.dimViews && hooks.showCurrentSystem);
    hooks.dimViews(model, true);
    EXPECT_EQ(view->GetDisplayMode(), 1);
    hooks.dimViews(model, false);
    EXPECT_EQ(view->GetDisplayMode(), 0);

    // The page's last system and its last stave, below the window's height.
    const auto staveTop = [&](int system, int stave) {
        SRect rect{};
        score.SelectScorePart(kWalk, 0);
        score.SelectPage(kWalk, 0);
        score.SelectSystem(kWalk, system);
        score.SelectStave(kWalk, stave);
        score.GetStaveRect(kWalk, rect);
        return rect;
    };
    score.SelectPage(0, 0);
    const int lastSystem = score.GetSystemCount(0) - 1;
    ASSERT_GT(lastSystem, 0);
    score.SelectSystem(0, lastSystem);
    const int lastStave = score.GetStaveCount(0) - 1;
    score.SelectStave(0, lastStave);
    const SRect last = staveTop(lastSystem, lastStave);
    hooks.showCurrentSystem(model);
    const CPageView& page = view->PageView();
    const int limit = page.Scroll().ScaledSize().cy - page.Client().cy;
    ASSERT_GT(limit, 0) << "the page is taller than the window at 100 %";
    EXPECT_EQ(page.Scroll().PixelPos().y, std::min(page.Ratio().Scale(last.top), limit));
    EXPECT_GT(page.Scroll().PixelPos().y, 0);

    // The Error Check's stave, on the first system: the top of the page.
    score.m_ErrorCheck.m_nSystem = 0;
    score.m_ErrorCheck.m_nStave = 0;
    const SRect first = staveTop(0, 0);
    CAppErrorCheckHost host;
    host.ShowPosition(model);
    EXPECT_EQ(page.Scroll().PixelPos().y,
              std::max(page.Ratio().Scale(first.top - (first.bottom - first.top)), 0));
    EXPECT_LT(page.Scroll().PixelPos().y, page.Ratio().Scale(last.top));
}

// Playback > Drum Set: a staff position the user connects to another drum
// plays that drum once the dialog has rebuilt the score's MIDI, read from
// the program's stored set rather than the built-in one.
TEST_F(ProgramServicesTest, APercussionStaffPlaysTheDrumSetTheUserStores)
{
    constexpr int kPosition = 130;
    constexpr std::uint8_t kCowbell = 56;
    static_assert(kDefaultDrumSet[kPosition - kFirstDrumPosition] != kCowbell);
    const CProgramServices services;
    LoadSettings();
    const DrumSetBlock stored = g_DrumSetBlock;

    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, kWalk);
    ASSERT_TRUE(SelectScorePart(context, kWalk, 0) != 0 && SelectPage(context, kWalk, 0) != 0 &&
                SelectSystem(context, kWalk, 0) != 0 && SelectStave(context, kWalk, 0) != 0);
    // The first staff becomes a percussion staff of one note.
    int clefs = 0;
    ForEachRecordInBlock(GetScoreCursor(context, kWalk)->m_pStave, [&](std::uint8_t* clef) {
        if (GetObjectType(clef) == OT_CLEF) {
            reinterpret_cast<ClefRecord*>(clef)->m_bClef = kPercussionClef;
            ++clefs;
        }
    });
    ASSERT_GT(clefs, 0);
    StaveWriter writer(context, kWalk);
    writer.Chord(600, {StemWithNotes({kPosition})});
    writer.Barline(700);
    ResetCursor(context, kWalk);
    ResetCursor(context, 1);
    ASSERT_NE(SelectScorePart(context, 1, 0), 0);

    ConnectingDrumSetDialog dialog;
    dialog.position = kPosition;
    dialog.key = kCowbell;
    ASSERT_EQ(OnDrumSet(doc, dialog, g_DrumSetBlock.m_abBytes), 1);
    EXPECT_EQ(playedKeys(doc.GetHeader()), std::vector<int>{kCowbell});
    g_DrumSetBlock = stored;
}
