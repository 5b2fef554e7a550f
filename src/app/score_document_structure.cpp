// The score document's structural commands: staves, systems, score parts
// and the score part's layout. Each changes a working copy inside a score
// transaction; the steps that assume the change run only when the
// transaction took place, the MIDI upkeep always. The workers are the
// document model's (vovdoc/commands/structure_commands.h).

#include "app/score_document.h"

#include "app/app_mode_flags.h"
#include "app/app_settings.h"
#include "app/app_tool_services.h"
#include "app/posted_command.h"
#include "dialogs/bracket_dlg.h"
#include "dialogs/new_doc/new_doc_dlg.h"
#include "dialogs/score_editing_dialogs.h"
#include "dialogs/structure_dialogs.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/recognized_score.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/structure_commands.h"

#include <QGuiApplication>

namespace
{

constexpr int kIdInsertSystemAbove = 32827;
constexpr int kIdInsertScorePartAbove = 32828;
constexpr int kIdInsertScorePartBelow = 32829;
constexpr int kIdInsertSystemBelow = 32830;
constexpr int kIdRemoveScorePart = 32831;
constexpr int kIdRemoveSystem = 32833;
constexpr int kIdInsertStaffAbove = 32917;
constexpr int kIdInsertStaffBelow = 32919;
constexpr int kIdRemoveStaff = 32921;
constexpr int kIdFormatScore = 32947;
constexpr int kIdArrangeSystems = 63001;
constexpr int kIdInstrumentTemplates = 32816;
constexpr int kIdPageSetup = 32818;
constexpr int kIdFileNewVov = 57600;
// Byte 1 of the "VOVView" block holds the option Page Setup shows.
constexpr std::size_t kPageSetupViewByte = 1;
} // namespace

void CScoreDocument::systemManager()
{
    IStructureDialogs* dialogs = GetStructureDialogs();
    if (dialogs == nullptr)
        return;
    // The keys held with the key or click that chose the command: by the
    // time it runs they may have been let go.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    const bool staveTemplates = (held & Qt::ShiftModifier) != 0 && (held & Qt::ControlModifier) != 0;
    if (OnSystemManager(m_Model, *dialogs, staveTemplates) != kSystemManagerApplyToNew ||
        m_Context.pModeFlags == nullptr)
        return;
    // File > New VOV builds the new score from this document's request.
    *m_Context.pModeFlags |= kModeFromVisibleStaves;
    PostMainFrameCommand(kIdFileNewVov);
}

void CScoreDocument::insertSystem(bool below)
{
    const StructureResult result = InsertSystem(m_Model, below);
    WarnTempoControllerUpdate();
    // Edit > Arrange Systems... once the command that asked for it is over.
    if (result.m_bArrangeSystems)
        PostMainFrameCommand(kIdArrangeSystems);
}

void CScoreDocument::registerStructureCommands()
{
    OnCommand(
        kIdRemoveSystem,
        [this] {
            if (!CanRemoveSystem(m_Model))
                return;
            RemoveSystem(m_Model);
            WarnTempoControllerUpdate();
        },
        [this](CCmdUI& ui) { ui.Enable(CanRemoveSystem(m_Model)); });
    OnCommand(kIdFormatScore, [this] { FormatScore(m_Model); });
    OnCommand(kIdInsertSystemAbove, [this] { insertSystem(false); });
    OnCommand(kIdInsertSystemBelow, [this] { insertSystem(true); });
    const auto staffTable = [this](CCmdUI& ui) { ui.Enable(CanInsertStaff(m_Model)); };
    OnCommand(kIdInsertStaffAbove, [this] { InsertStaff(m_Model, false); }, staffTable);
    OnCommand(kIdInsertStaffBelow, [this] { InsertStaff(m_Model, true); }, staffTable);
    OnCommand(
        kIdRemoveStaff, [this] { RemoveStaff(m_Model); },
        [this](CCmdUI& ui) { ui.Enable(CanRemoveStaff(m_Model)); });
    OnCommand(
        kIdRemoveScorePart, [this] { RemoveScorePart(m_Model); },
        [this](CCmdUI& ui) { ui.Enable(CanRemoveScorePart(m_Model)); });
    // The New Document dialog in its part mode names the new score part.
    OnCommand(kIdInsertScorePartAbove, [this] {
        CQtNewDocDialog dialog;
        InsertScorePart(m_Model, false, dialog);
    });
    OnCommand(kIdInsertScorePartBelow, [this] {
        CQtNewDocDialog dialog;
        InsertScorePart(m_Model, true, dialog);
    });
    // Page Setup, Instrument Templates and the System Manager are offered
    // once their dialogs are in the program.
    const auto withDialogs = [this](CCmdUI& ui) {
        ui.Enable(m_Model.GetScore() != nullptr && GetStructureDialogs() != nullptr);
    };
    OnCommand(
        kIdPageSetup,
        [this] {
            if (IStructureDialogs* dialogs = GetStructureDialogs())
                OnPageSetup(m_Model, *dialogs, g_VovViewBlock.Data()[kPageSetupViewByte],
                            m_Context.pModeFlags);
        },
        withDialogs);
    OnCommand(
        kIdInstrumentTemplates,
        [this] {
            if (IStructureDialogs* dialogs = GetStructureDialogs())
                OnInstrumentTemplates(m_Model, *dialogs);
        },
        withDialogs);
    OnCommand(kIdSystemManager, [this] { systemManager(); }, withDialogs);
    // Arrange Systems, with Score Header and Transpose, once the score's
    // editing dialogs are in the program.
    OnCommand(
        kIdArrangeSystems,
        [this] {
            if (IScoreEditingDialogs* dialogs =
                    ScoreEditingDialogsFor(ScoreEditingCommand::ArrangeSystems))
                dialogs->OnArrangeSystems(m_Model);
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_Model.GetScore() != nullptr &&
                      ScoreEditingDialogsFor(ScoreEditingCommand::ArrangeSystems) != nullptr);
        });
    OnCommand(
        ID_BRACKETING_OPTIONS,
        [this] {
            if (IStructureDialogs* dialogs = GetStructureDialogs())
                EditStaffGroups(m_Model, *dialogs);
        },
        withDialogs);
    // Edit > Bracketing: the choice the score shows is the radio mark.
    OnCommandRange(
        ID_BRACKETING_NONE, ID_BRACKETING_GRAND_STAFF, [this](int id) { SetBracketing(m_Model, id); },
        [this](CCmdUI& ui) {
            ui.Enable(m_Model.GetScore() != nullptr);
            ui.SetRadio(ui.GetID() == m_Model.m_nBracketing);
        });
    registerMidiCommands();
}
