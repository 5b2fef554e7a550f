#include "app/process_services.h"

#include "app/score_passes.h"
#include "dialogs/staff_groups.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/edit_stave_respacing.h"
#include "editops/edit_undo_hooks.h"
#include "images/scan_acquire.h"
#include "layout/edit_layout_seams.h"
#include "layout/host_placement.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/playback/score_tempo_controllers.h"
#include "niff/export/niff_doc_exporter.h"
#include "platform/large_blocks.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/midi_link.h"
#include "store/score_host.h"
#include "store/stave_files.h"
#include "store/text_styles.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"
#include "vovdoc/stave_temp_files.h"

#include <memory>

namespace
{

std::unique_ptr<CStaveTempFiles>& temporaryFiles()
{
    static std::unique_ptr<CStaveTempFiles> files;
    return files;
}

// Page layout stretches and scales staves through the editing operations.
CEditStaveRespacing& staveRespacing()
{
    static CEditStaveRespacing respacing;
    return respacing;
}

// The placement makes room after signs and picks chord parts through the
// editing operations.
CEditLayoutSeams& layoutSeams()
{
    static CEditLayoutSeams seams;
    return seams;
}

// Undo clears the selection marks of the score it puts back.
CNiffDocExporter& niffExporter()
{
    static CNiffDocExporter exporter;
    return exporter;
}

CEditUndoHooks& undoHooks()
{
    static CEditUndoHooks hooks;
    return hooks;
}

} // namespace

void InstallProcessServices(const ProcessServices& services)
{
    // Pages recognised one after another leave no resident heap behind.
    platform::KeepLargeBlocksInTheirOwnMappings();
    // The one editor state, before anything reads the edit mode.
    TheEditorState();
    SetEditModeReader(&EditModeWord);
    platform::SetMessageBox(services.pMessageBox);
    platform::SetProgressWindow(services.pProgressWindow);
    SetScanSource(services.pScanSource);
    InstallAppSeams(services.seams);
    SetMidiLink(services.pMidiLink);
    SetMidiLinkFrames(services.pMidiLinkFrames);

    // The object cursors find the score object of a version through this.
    SetScoreHostLookup(
        [](ScoreContext* context) -> IScoreHost* { return GetScoreOfContext(context); });
    CreateTextStyles();
    SetStaveRespacing(&staveRespacing());
    // Every score host places tempo marks, chord diagrams and marks.
    SetScorePlacement(&LayoutScorePlacement());
    // Every score object holds its tempo points.
    SetScoreControllersFactory(TempoControllersFactory());
    SetLayoutSeams(&layoutSeams());
    SetUndoHooks(&undoHooks());
    // Edit > Bracketing and new scores copy the master table's groups into
    // every system.
    SetStaffGroupsApplier(&ApplyStaffGroups);
    // File > Save As in the NIFF file types.
    SetNiffExporter(&niffExporter());
    // What follows a recognition and Edit > Join Voices.
    SetScorePasses(&ProgramScorePasses());

    SetStaveFileStore(nullptr);
    temporaryFiles().reset();
    if (services.bTemporaryFiles) {
        temporaryFiles() = std::make_unique<CStaveTempFiles>();
        SetStaveFileStore(temporaryFiles().get());
    }
}

void RemoveProcessServices()
{
    SetStaveFileStore(nullptr);
    temporaryFiles().reset();
    DestroyTextStyles();
    SetScoreHostLookup({});
    SetStaveRespacing(nullptr);
    SetScorePlacement(nullptr);
    SetScoreControllersFactory({});
    SetLayoutSeams(nullptr);
    SetUndoHooks(nullptr);
    SetStaffGroupsApplier({});
    SetNiffExporter(nullptr);
    SetScorePasses(nullptr);
    SetMidiLink(nullptr);
    SetMidiLinkFrames(nullptr);
    InstallAppSeams({});
    SetScanSource(nullptr);
    platform::SetProgressWindow(nullptr);
    platform::SetMessageBox(nullptr);
    SetEditModeReader(nullptr);
}
