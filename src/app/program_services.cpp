#include "app/program_services.h"
#include "app/program_paste.h"
#include "app/program_tool_handlers.h"

#include "about/splash_and_about.h"
#include "app/app.h"
#include "app/app_mode_flags.h"
#include "app/app_settings.h"
#include "app/chord_symbol_dialogs.h"
#include "app/error_check_host.h"
#include "app/main_window.h"
#include "app/msg_box_ex.h"
#include "app/new_score_modes.h"
#include "app/posted_command.h"
#include "app/process_services.h"
#include "app/progress_dialog.h"
#include "app/qt_begin_recognition.h"
#include "app/recognition_questions.h"
#include "app/recognize_document.h"
#include "app/scanner_ui.h"
#include "app/score_document.h"
#include "app/widget_message_box.h"
#include "dialogs/error_check/error_check_dlg.h"
#include "dialogs/instemp_file.h"
#include "dialogs/new_doc/new_doc_dlg.h"
#include "dialogs/properties/qt_properties_dialogs.h"
#include "dialogs/structure/qt_structure_dialogs.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "dialogs/transpose/qt_score_editing_dialogs.h"
#include "dialogs/transpose/transpose_settings.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "image_doc/image_editor.h"
#include "midi/app/app_midi_link_frames.h"
#include "midi/app/app_score_midi_link.h"
#include "midi/app/drum_set_dialog.h"
#include "midi/app/drum_track_dialog.h"
#include "midi/app/midi_link_playback.h"
#include "midi/app/midi_to_vov_dialog.h"
#include "midi/app/program_name_source.h"
#include "midi/conversion/drum_set.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/playback/score_graphical_controllers.h"
#include "niff/import/niff_import.h"
#include "niff/import/niff_import_host.h"
#include "palettes/qt_palette_bars.h"
#include "palettes/tool_cursor_library.h"
#include "palettes/tool_parameter_dialogs.h"
#include "platform/sane_scan_source.h"
#include "platform/wait_cursor.h"
#include "transposition/chord_library_match.h"
#include "view/page_renderer.h"
#include "view/ui/emf_view.h"
#include "view/score_renderer.h"
#include "vovdoc/layout_services.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QApplication>

namespace
{

// The room a new score's part names take left of its systems, as the page
// drawing measures it in the screen's device context.
int measureNameOverhang(CScore& score, int cursor)
{
    CScoreRenderer staves(score);
    CPageRenderer pages(score, staves);
    return pages.GetNameOverhang(cursor, nullptr);
}

int loadTemplateFiles(InstrumentTemplateTable& table)
{
    return LoadInstrumentTemplates(&table);
}

// The structure dialogs' questions and messages in the program's message
// box, and the views redrawn after they move through the score.
void InstallStructureDialogHooks()
{
    StructureDialogHooks& hooks = StructureHooks();
    hooks.ask = [](int textId, const std::array<int, 3>& buttons, bool& dontAskAgain) {
        CMsgBoxEx box;
        const int answer = box.ShowCustomIds(IDS_APP_TITLE, textId, IDS_DONT_SHOW_DIALOG_AGAIN,
                                             buttons[0], buttons[1], buttons[2],
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
        dontAskAgain = box.m_nCheck != 0;
        return answer == IDYES ? 1 : answer == IDNO ? 2 : 3;
    };
    hooks.error = [](int textId) {
        CMsgBoxEx box;
        box.m_bShowCheckBox = 0;
        box.ShowIds(IDS_APP_TITLE, textId, 0, MB_OK | MB_ICONHAND);
    };
    // The active notation window of the document follows the dialog to the
    // system it stands on and highlights it while the dialog is open.
    const auto activeView = [](CEMFDoc& doc) -> CEMFView* {
        CScoreDocument* document = FindScoreDocument(doc);
        return document != nullptr ? document->Windows().FindActiveView() : nullptr;
    };
    hooks.showCurrentSystem = [activeView](CEMFDoc& doc) {
        CEMFView* view = activeView(doc);
        if (view == nullptr || !view->ShowCurrentSystem())
            doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
    };
    hooks.dimViews = [activeView](CEMFDoc& doc, bool dimmed) {
        if (CEMFView* view = activeView(doc))
            view->SetOptionAndRedraw(dimmed ? 1 : 0, true);
    };
    hooks.applying = [](bool running) {
        CApp* app = GetApp();
        if (app == nullptr)
            return;
        if (running)
            app->m_dwModeFlags |= kModeFromVisibleStaves;
        else
            app->m_dwModeFlags &= ~kModeFromVisibleStaves;
    };
}

// Percussion staves play the keys the user stored with Playback > Drum Set.
std::span<const std::uint8_t, kDrumSetEntries> storedDrumSet()
{
    return g_DrumSetBlock.m_abBytes;
}

// The hint after Edit > Score Header... (string 131) with its "do not
// display again" box; true when that was ticked.
bool showScoreHeaderHint()
{
    constexpr int kHeaderHintText = 131;
    CMsgBoxEx box;
    box.m_nCheck = 0;
    box.ShowIds(IDS_APP_TITLE, kHeaderHintText, IDS_DONT_SHOW_DIALOG_AGAIN, MB_OK | MB_ICONINFORMATION);
    return box.m_nCheck != 0;
}

} // namespace

// The NIFF import's messages come up as ordinary ones: the application's
// import mode is lifted while one is shown.
class CAppNiffImportHost : public INiffImportHost
{
public:
    void SetImportMode(bool importing) override
    {
        if (CApp* app = GetApp())
            app->m_dwModeFlags = importing ? (app->m_dwModeFlags | kModeImportNiff)
                                           : (app->m_dwModeFlags & ~kModeImportNiff);
    }
};

// In the order they depend on each other.
struct CProgramServices::Objects {
    CWidgetMessageBox messageBox;
    CProgressWindow progressWindow;
    // The MIDI side: the timer library with its sound, MIDI documents and
    // the timer library's messages.
    CMidiLinkPlayback playback;
    // Every score mirrored by a hidden MIDI document.
    CAppMidiLinkFrames midiLinkFrames;
    CAppScoreMidiLink scoreMidiLink{midiLinkFrames};
    CScoreMidiLink midiLink;
    // The options of View > Convert MIDI to VOV.
    CQtMidiToVovDialog midiToVovDialog;
    // Options > Automatic Drum Track... and Playback > Drum Set....
    CQtDrumTrackDialogService drumTrackDialog;
    CQtDrumSetDialogService drumSetDialog;
    // The names of programs and drum keys in the score side's tables.
    CPlaybackProgramNames programNames;
    // Scanning: SANE's scanners and the program's scanning dialogs.
    platform::CSaneScanSource scanSource;
    CScannerUi scanner;
    // New score documents: the New Document dialog's score built whole.
    CQtNewDocDialog newDocDialog;
    CNewScoreModes newScoreModes{&newDocDialog};
    CQtBeginRecognition beginRecognition;
    CAppNiffImportHost niffImportHost;
    // The editor state's palettes, tool cursors and tool dialogs.
    CToolCursorLibrary toolCursors;
    CToolParameterDialogs toolDialogs;
    CQtPaletteBars palettes{TheEditorState(), toolCursors, toolDialogs};
    // Instrument Templates, the System Manager and Stave Templates.
    CQtStructureDialogs structureDialogs;
    // Transpose, Score Header and Arrange Systems.
    CQtScoreEditingDialogs scoreEditingDialogs{showScoreHeaderHint};
    // Properties mode's dialogs; a tuplet's ratio in the Rhythmic Groups
    // tool dialog.
    CQtPropertiesDialogs propertiesDialogs{[this](int& divisions, int& value) {
        ToolParameters values;
        values.nGroupDivisions = divisions;
        values.nGroupValue = value;
        if (!toolDialogs.Run(tool_id::kCustomRhythmicGroup, values, QApplication::activeWindow()))
            return false;
        divisions = values.nGroupDivisions;
        value = values.nGroupValue;
        return true;
    }};
    // The image editor: image documents, their views and dialogs.
    CImageEditor imageEditor;
    // The splash window, the About box and About Help.
    CSplashAndAbout splashAndAbout;
    // The one Error Check window, owned by the main window.
    CAppErrorCheckHost errorCheckHost;
    CQtErrorCheckWindow errorCheck{errorCheckHost, GetMainWindow};
    // The lyric tool's click.
    CProgramToolHandlers toolHandlers;
};

CProgramServices::CProgramServices() : m_pObjects(std::make_unique<Objects>())
{
    Objects& o = *m_pObjects;
    o.newScoreModes.SetRecognition(&o.beginRecognition, RecognizeDocumentPages);
    o.newScoreModes.SetDroppedVoicesQuestion(AskReRecognize);
    o.newScoreModes.SetCommandPoster(PostMainFrameCommand);
    o.newScoreModes.SetVisibleStavesSource([]() -> CEMFDoc* {
        auto* active = dynamic_cast<CScoreDocument*>(GetApp()->GetActiveDocument());
        return active != nullptr ? &active->GetModel() : nullptr;
    });
    o.newScoreModes.SetNiffImporter([&o](CEMFDoc& doc, const std::string& path) {
        const platform::CWaitCursor wait;
        return ImportNiffFile(doc, path, &o.niffImportHost);
    });

    ProcessServices services;
    services.pScanSource = &o.scanSource;
    services.seams.pScanner = &o.scanner;
    services.seams.pMidiStartup = &o.playback;
    services.seams.pMidiDocument = &o.playback;
    services.seams.pScoreMidiLink = &o.scoreMidiLink;
    services.seams.pNewScoreModes = &o.newScoreModes;
    services.seams.pCursors = &o.toolCursors;
    services.seams.pPalettes = &o.palettes;
    services.seams.pImageDocuments = &o.imageEditor;
    services.seams.pSplash = &o.splashAndAbout;
    services.pMidiLink = &o.midiLink;
    services.pMidiLinkFrames = &o.midiLinkFrames;
    services.pMessageBox = &o.messageBox;
    services.pProgressWindow = &o.progressWindow;
    services.bTemporaryFiles = true;
    InstallProcessServices(services);

    SetMeasureDCSource(MakeMainWindowMeasureDC);
    // The program's score objects show their controllers in windows too.
    SetScoreControllersFactory(GraphicalControllersFactory());
    SetNameOverhangMeasure(measureNameOverhang);
    SetTemplateSource(loadTemplateFiles);
    SetMidiToVovDialog(&o.midiToVovDialog);
    SetDrumTrackDialog(&o.drumTrackDialog);
    SetDrumSetDialog(&o.drumSetDialog);
    SetProgramNameSource(&o.programNames);
    SetChordLibraryMatch(MatchChordSymbolFromLibrary);
    InstallStructureDialogHooks();
    SetStructureDialogs(&o.structureDialogs);
    InstallProgramPaste();
    SetScoreEditingDialogs(&o.scoreEditingDialogs);
    SetPropertiesDialogs(&o.propertiesDialogs);
    SetDefaultTransposeApplier(ApplyDefaultTransposeSettings);
    SetDefaultDrumSetFiller(FillDefaultDrumSet);
    SetDrumSetReader(storedDrumSet);
    SetErrorCheckWindow(&o.errorCheck);
    SetToolHandlers(&o.toolHandlers);
}

CProgramServices::~CProgramServices()
{
    SetToolHandlers(nullptr);
    RemoveProgramPaste();
    SetChordLibraryMatch(nullptr);
    SetDefaultTransposeApplier({});
    SetDefaultDrumSetFiller({});
    SetDrumSetReader({});
    SetPropertiesDialogs(nullptr);
    SetScoreEditingDialogs(nullptr);
    SetStructureDialogs(nullptr);
    SetErrorCheckWindow(nullptr);
    StructureHooks() = {};
    SetMidiToVovDialog(nullptr);
    SetProgramNameSource(nullptr);
    SetDrumSetDialog(nullptr);
    SetDrumTrackDialog(nullptr);
    SetTemplateSource({});
    SetNameOverhangMeasure({});
    SetMeasureDCSource({});
    RemoveProcessServices();
}
