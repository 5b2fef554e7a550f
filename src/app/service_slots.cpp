/*
 * Holds two constant tables that pair the name of a hook with a small probe function, the party
 * expected to fill it and a description. The tables store function pointers and text, not results:
 * a probe looks at its hook when it is called, so the answer is that of the moment and can change
 * as start-up proceeds. Process-wide hooks are probed without an argument, while the services of a
 * view are probed on the CEMFViewServices passed in. ServiceSlots and ViewServices hand the tables
 * out as read-only spans, and a caller compares each probe's answer with the row's filler.
 */
#include "app/service_slots.h"

#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/key_route.h"
#include "app/score_view_dialogs.h"
#include "dialogs/properties_dialogs.h"
#include "dialogs/score_editing_dialogs.h"
#include "dialogs/structure_dialogs.h"
#include "editops/staff_paste.h"
#include "images/image_memory.h"
#include "images/scan_acquire.h"
#include "layout/layout_seams.h"
#include "midi/conversion/drum_set.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/playback/midi_input.h"
#include "midi/playback/midi_thru.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/smf_chunk.h"
#include "platform/memory_block.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/midi_link.h"
#include "store/score_host.h"
#include "store/stave_files.h"
#include "store/undo_hooks.h"
#include "transposition/chord_library_match.h"
#include "notation_tools/tool_dispatch.h"
#include "view/page_renderer.h"
#include "view/ui/emf_view_services.h"
#include "view/ui/view_edit_seams.h"
#include "vovdoc/commands/drum_track_command.h"
#include "vovdoc/doc_open_save.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/layout_services.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/program_names.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/score_controllers.h"
#include "vovdoc/stave_respacing.h"

#include <utility>

namespace
{

// Turns a slot's accessor function into a probe. The accessor is a template argument rather than a
// parameter, so each slot gets its own plain function without arguments, which is the type that
// ServiceSlotEntry::isInstalled takes; a lambda with a capture would not convert to it. The
// accessor runs only when the probe is called, so building the table touches no slot.
template <auto Slot> bool isSet()
{
    return Slot().IsSet();
}

// The same probe for the application's seams, whose slots are told apart by interface type instead
// of by accessor name. isSeamSet<IScanner>, for instance, asks the slot that
// AppSeamSlot<IScanner>() returns.
template <class Seam> bool isSeamSet()
{
    return AppSeamSlot<Seam>().IsSet();
}

// For the two hooks kept outside a CServiceSlot (the MIDI link's timer, which
// the input thread reads, and the MIDI inputs): the value is taken out
// through the setter and put straight back.
template <class T> bool installedBySetter(T (*set)(T))
{
    // T is deduced from the setter, which must return the value it replaces; a default-made T has
    // to stand for "nothing installed" and convert to false. Unlike the slot probes, this one
    // changes what it examines: the hook is empty from here until the second call of the setter,
    // so nothing that needs the hook belongs between the two calls, and neither does an early
    // return, which would leave it empty.
    T previous = set(T{});
    // Read before the move below, because a moved-from value no longer tells reliably whether
    // something was installed. The explicit cast also accepts types that do not convert to bool
    // implicitly.
    const bool installed = static_cast<bool>(previous);
    set(std::move(previous));
    // The second call returned the empty value put in by the first, which is why its result is
    // dropped and the answer comes from the saved flag.
    return installed;
}

// The table needs a function without parameters, and installedBySetter takes the setter as one, so
// this wrapper binds the two. The hook's type is deduced from SetMidiLinkTimer and need not be
// named here.
bool midiLinkTimerSet()
{
    return installedBySetter(&SetMidiLinkTimer);
}

// Binds the setter of the MIDI inputs in the same way. The inputs installed before the call are
// installed again when it returns, whether there were any or not.
bool midiInputsSet()
{
    return installedBySetter(&SetMidiInputs);
}

// Makes a probe from a pointer to a member of CEMFViewServices, one function for each member. It
// takes the services as an argument because they belong to a view, not to the process: the same
// row can be true for one window and false for another. The cast to bool serves callables and
// pointers alike, so a row needs no code of its own for its member's type.
template <auto Member> bool given(const CEMFViewServices& services)
{
    return static_cast<bool>(services.*Member);
}

using enum SlotFiller;

// In each row the name is only text, so the compiler cannot tell whether it matches the probe
// beside it; change the two together. The names are not all setters: the staff paste row carries
// its accessor's name, and the application seams are written as InstallAppSeams with the member.
// For a TestsOnly row a probe that answers false is the normal state of the running program, while
// for a Program or Application row it means that the installation has not happened or has been
// undone. SetKeyRouter is the one row filled by the application object.
const ServiceSlotEntry kSlots[] = {
    // ---- The platform ------------------------------------------------------------------
    {"platform::SetMessageBox", isSet<&platform::MessageBoxSlot>, Program,
     "the widget message box"},
    {"platform::SetProgressWindow", isSet<&platform::ProgressWindowSlot>, Program,
     "the progress dialog"},
    {"platform::SetBlockAllocFailure", isSet<&platform::BlockAllocFailureSlot>, TestsOnly,
     "allocation failures injected by tests"},

    // ---- The score store ------------------------------------------------------------
    {"SetMidiLink", isSet<&MidiLinkSlot>, Program, "the score-to-MIDI link of every score"},
    {"SetStaveFileStore", isSet<&StaveFileStoreSlot>, Program,
     "undo snapshots in private temporary files (tests keep them in memory)"},
    {"SetScoreHostLookup", isSet<&ScoreHostLookupSlot>, Program, "the score object of a version"},
    {"SetScorePlacement", isSet<&ScorePlacementSlot>, Program, "the layout's symbol placement"},
    {"SetUndoHooks", isSet<&UndoHooksSlot>, Program,
     "the editing operations' barlines, measure numbers and selection marks"},

    // ---- The score document ---------------------------------------------------------
    {"SetStaveRespacing", isSet<&StaveRespacingSlot>, Program,
     "the editing operations' stretching and scaling of staves"},
    {"SetEditModeReader", isSet<&EditModeReaderSlot>, Program, "the editor state's mode word"},
    {"SetStaffGroupsApplier", isSet<&StaffGroupsApplierSlot>, Program,
     "the staff-group operations of the score dialogs"},
    {"SetNiffExporter", isSet<&NiffExporterSlot>, Program, "File > Save As in the NIFF file types"},
    {"SetNameOverhangMeasure", isSet<&NameOverhangMeasureSlot>, Program,
     "the page drawing's part-name overhang in the screen's measuring device context"},
    {"SetTemplateSource", isSet<&TemplateSourceSlot>, Program,
     "the user's instemp.def, else the shipped one, else the built-in templates"},
    {"SetScorePasses", isSet<&ScorePassesSlot>, Program,
     "the program's one passes object (app/score_passes.h): chord symbols named from the "
     "chord library, the clean-up and Join Voices passes (score_passes/)"},
    {"SetChordLibraryMatch", isSet<&ChordLibraryMatchSlot>, Program,
     "a transposed chord symbol takes the library's diagram (the chord dialogs)"},
    {"SetScoreControllersFactory", isSet<&ScoreControllersFactorySlot>, Program,
     "every score object's tempo points (process start-up), and in the program its "
     "controller windows and images (midi/playback/score_graphical_controllers.h)"},
    {"SetProgramNameSource", isSet<&ProgramNameSourceSlot>, Program,
     "the playback's name sets, the custom ones with the user's names "
     "(midi/app/program_name_source.h)"},
    {"SetDrumTrackDialog", isSet<&DrumTrackDialogSlot>, Program,
     "Options > Automatic Drum Track... (midi/app/drum_track_dialog.h)"},
    {"SetDrumSetDialog", isSet<&DrumSetDialogSlot>, Program,
     "Playback > Drum Set... (midi/app/drum_set_dialog.h)"},
    {"SetMidiToVovDialog", isSet<&MidiToVovDialogSlot>, Program,
     "the options dialog of View > Convert MIDI to VOV"},

    // ---- Layout, view, tools and dialogs ----------------------------------------------
    {"SetLayoutSeams", isSet<&LayoutSeamsSlot>, Program,
     "the editing operations' room after signs and chord parts"},
    {"SetMeasureDCSource", isSet<&MeasureDCSourceSlot>, Program,
     "a measuring device context of the screen at the main window's resolution"},
    {"SetToolHandlers", isSet<&ToolHandlersSlot>, Program, "the lyric tool's click"},
    {"SetPropertiesDialogs", isSet<&PropertiesDialogsSlot>, Program,
     "the dialogs of Properties mode: the two-value dialog, Note, Trill and Arpeggio "
     "properties, and the Rhythmic Groups ratio of a tuplet"},
    {"SetViewEditSeams", isSet<&ViewEditSeamsSlot>, Program,
     "each view's drag records, the articulation tool, the paste at a click and the lyric "
     "typing"},
    {"StaffPasteHooksSlot", isSet<&StaffPasteHooksSlot>, Program,
     "the staff paste's re-spelling, voice layout and slur layout"},
    {"SetStructureDialogs", isSet<&StructureDialogsSlot>, Program,
     "Page Setup, Instrument Templates, the System Manager and Stave Templates"},
    {"SetScoreEditingDialogs", isSet<&ScoreEditingDialogsSlot>, Program,
     "Transpose, Score Header and Arrange Systems"},
    {"SetErrorCheckWindow", isSet<&ErrorCheckWindowSlot>, Program, "the Error Check window"},

    // ---- Page images and recognition ------------------------------------------------
    {"SetScanSource", isSet<&ScanSourceSlot>, Program, "SANE's scanners"},
    {"ImageSetAllocFailure", isSet<&ImageAllocFailureSlot>, TestsOnly,
     "allocation failures injected by tests"},

    // ---- MIDI -------------------------------------------------------------------------
    {"SetMidiLinkFrames", isSet<&MidiLinkFramesSlot>, Program,
     "the windows of the MIDI documents bound to scores"},
    {"SetMidiLinkTimer", midiLinkTimerSet, TestsOnly,
     "the loaded timer library answers; tests install a recording timer"},
    {"SetMidiInputs", midiInputsSet, Program,
     "the ALSA sequencer's inputs (the playback seams; tests give fakes)"},
    {"SetMidiAllocFailure", isSet<&MidiAllocFailureSlot>, TestsOnly,
     "allocation failures injected by tests"},
    {"SetMidiFileWriteFailure", isSet<&MidiFileWriteFailureSlot>, TestsOnly,
     "write failures injected by tests"},

    // ---- The application ----------------------------------------------------------------
    {"InstallAppSeams: pMidiStartup", isSeamSet<IMidiStartup>, Program,
     "the timer library, its sound and the MIDI inputs"},
    {"InstallAppSeams: pMidiDocument", isSeamSet<IMidiDocumentHandlers>, Program,
     "the MIDI documents and the timer library's messages"},
    {"InstallAppSeams: pScoreMidiLink", isSeamSet<IScoreMidiLink>, Program,
     "the score-to-MIDI converter's options and MIDI saving"},
    {"InstallAppSeams: pScanner", isSeamSet<IScanner>, Program, "the scanning dialogs"},
    {"InstallAppSeams: pSplash", isSeamSet<ISplashAndAbout>, Program,
     "the splash window, the About box with its chime, and About Help (about/)"},
    {"InstallAppSeams: pCursors", isSeamSet<ICursorLibrary>, Program,
     "the tool cursors drawn from the music font"},
    {"InstallAppSeams: pPalettes", isSeamSet<IPaletteBars>, Program, "the palette bars"},
    {"InstallAppSeams: pNewScoreModes", isSeamSet<INewScoreModes>, Program,
     "the New Document dialog, recognition and MIDI conversion into new scores"},
    {"InstallAppSeams: pImageDocuments", isSeamSet<IImageDocuments>, Program,
     "the image editor's documents and views"},
    {"SetKeyRouter", isSet<&KeyRouterSlot>, Application,
     "keys of modeless windows routed to the active score"},
    {"SetScoreViewDialogs", isSet<&ScoreViewDialogsSlot>, TestsOnly,
     "the program's own dialog windows answer; tests install scripted ones"},
    {"SetDefaultDrumSetFiller", isSet<&DefaultDrumSetFillerSlot>, Program,
     "the default drum set for a drum set never stored"},
    {"SetDrumSetReader", isSet<&DrumSetReaderSlot>, Program,
     "the keys of percussion staves from the program's DrumSet block, which Playback > "
     "Drum Set... edits"},
    {"SetDefaultTransposeApplier", isSet<&DefaultTransposeApplierSlot>, Program,
     "the Transpose command's defaults for a settings block never stored"},
};

// Here the name and the probe both spell out the member, and a copied row must have both changed:
// a member renamed in CEMFViewServices stops the probe from compiling but leaves the text as it
// was. A new member of that struct does not appear here by itself and goes unchecked until it gets
// a row. pGoToDialog and onPopup are the rows that may stay empty in the program, since the view
// then does the work itself.
const ViewServiceEntry kViewServices[] = {
    {"onFirstPaint", given<&CEMFViewServices::onFirstPaint>, Program,
     "the first-paint line that start-up timing and the program's tests wait for"},
    {"onStatusPane", given<&CEMFViewServices::onStatusPane>, Program,
     "the main frame's status panes 1 to 4"},
    {"onActivate", given<&CEMFViewServices::onActivate>, Program,
     "the score's MIDI binding takes the active window for its notifications"},
    {"pGoToDialog", given<&CEMFViewServices::pGoToDialog>, TestsOnly,
     "the view opens the program's Go To dialog (CGoToDlg) itself; tests script one"},
    {"canOpenNewView", given<&CEMFViewServices::canOpenNewView>, Program,
     "whether the score document may open another window"},
    {"onOpenNewView", given<&CEMFViewServices::onOpenNewView>, Program,
     "a new window of the score document, for Go To's target"},
    {"onCommand", given<&CEMFViewServices::onCommand>, Program,
     "the main frame's command route, run before the view's next key or click"},
    {"isCommandEnabled", given<&CEMFViewServices::isCommandEnabled>, Program,
     "the main frame's command states, for the system popup"},
    {"onPopup", given<&CEMFViewServices::onPopup>, TestsOnly,
     "the view runs its popup menus itself; tests choose the command"},
    {"onEditPausesPlayback", given<&CEMFViewServices::onEditPausesPlayback>, Program,
     "the score's MIDI binding pauses playback before an edit"},
    {"onMidiThruTarget", given<&CEMFViewServices::onMidiThruTarget>, Program,
     "MIDI thru's port and channel"},
    {"pToolServices", given<&CEMFViewServices::pToolServices>, Program,
     "the Tempo dialog and the tempo notices (app_tool_services.h)"},
    {"pRepeatsQuestion", given<&CEMFViewServices::pRepeatsQuestion>, Program,
     "the ending tools' Repeats dialog over the window"},
    {"pChordDialogs", given<&CEMFViewServices::pChordDialogs>, Program,
     "the guitar chord tool's dialogs (chord_symbol_dialogs.h)"},
    {"pfnDrumClefNotice", given<&CEMFViewServices::pfnDrumClefNotice>, Program,
     "the drum-clef notice"},
    {"pfnTempoNotice", given<&CEMFViewServices::pfnTempoNotice>, Program,
     "the tempo-controller notice"},
    {"onShowImageRow", given<&CEMFViewServices::onShowImageRow>, Program,
     "the window's splitter brings the image row back"},
    {"onRemoveImageRow", given<&CEMFViewServices::onRemoveImageRow>, Program,
     "the window's splitter removes the image row"},
    {"onPlaybackAck", given<&CEMFViewServices::onPlaybackAck>, Program,
     "the score's MIDI binding hears that a playback message was handled"},
};

} // namespace

// The span takes its length from the array, so adding a row needs no count to be updated. The
// array has static storage, and a caller may therefore keep the span for as long as the program
// runs.
std::span<const ServiceSlotEntry> ServiceSlots()
{
    return kSlots;
}

// Returns the rows only, without saying anything about a particular window; the caller passes that
// window's CEMFViewServices to each row's isGiven.
std::span<const ViewServiceEntry> ViewServices()
{
    return kViewServices;
}
