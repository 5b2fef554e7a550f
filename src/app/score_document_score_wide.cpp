// The score document's score-wide commands behind their dialogs: Starting
// Measure, Unify Signatures, what follows a recognition (the unify after
// recognition and the System Report), the drum commands, and Transpose,
// Score Header and Error Check.

#include "app/score_document.h"

#include "app/app.h"
#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/posted_command.h"
#include "app/qt_score_wide_dialogs.h"
#include "dialogs/score_editing_dialogs.h"
#include "vovdoc/commands/drum_track_command.h"
#include "vovdoc/commands/recognized_score.h"
#include "vovdoc/commands/score_wide_commands.h"

#include <cstdint>

namespace
{

constexpr int kIdStartingMeasure = 33170;
constexpr int kIdUnifySignatures = 32853;
constexpr int kIdUnifyAfterRecognition = 61473;
constexpr int kIdSystemReport = 61479;
constexpr int kIdDrumSet = 32789;
constexpr int kIdAutomaticDrumTrack = 33174;
constexpr int kIdTranspose = 32851;
constexpr int kIdScoreHeader = 32888;
constexpr int kIdErrorCheck = 57351;

// The System Report's next steps in the program: commands posted to the
// main window, page images opened in image windows.
class CProgramSystemReportHost : public ISystemReportHost
{
public:
    SystemReportButton ShowReport(const SystemReportFigures& figures, bool& dontShowAgain) override
    {
        return ShowQtSystemReport(figures, dontShowAgain);
    }
    void PostCommand(int id) override { PostMainFrameCommand(id); }
    void RunCommand(int id) override
    {
        CApp* app = GetApp();
        if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr)
            frame->ExecuteCommand(id);
    }
    void OpenImage(const std::string& path) override
    {
        if (CApp* app = GetApp())
            app->OpenDocumentFile(path);
    }
};

} // namespace

void CScoreDocument::registerScoreWideCommands()
{
    const auto hasScore = [this](CCmdUI& ui) { ui.Enable(m_Model.GetScore() != nullptr); };
    OnCommand(
        kIdStartingMeasure,
        [this] {
            CQtScoreWideDialogs dialogs;
            OnStartingMeasure(m_Model, dialogs);
        },
        hasScore);
    OnCommand(
        kIdUnifySignatures,
        [this] {
            CQtScoreWideDialogs dialogs;
            OnUnifySignatures(m_Model, dialogs);
        },
        hasScore);
    // Posted after a recognition; each answer the user gives is kept in the
    // Application flags.
    OnCommand(kIdUnifyAfterRecognition, [this] {
        if (m_Model.GetScore() == nullptr)
            return;
        CQtScoreWideDialogs dialogs;
        std::uint32_t flags = GetAppFlags();
        OnUnifyAfterRecognition(m_Model, dialogs, flags);
        SetAppFlags(flags);
    });
    OnCommand(kIdSystemReport, [this] {
        if (m_Model.GetScore() == nullptr)
            return;
        CProgramSystemReportHost host;
        unsigned flags = GetAppFlags();
        RunSystemReport(m_Model, host, flags);
        SetAppFlags(flags);
    });
    // Offered once the MIDI subsystem gives their dialogs.
    OnCommand(
        kIdDrumSet,
        [this] {
            if (IDrumSetDialog* dialog = DrumSetDialog())
                OnDrumSet(m_Model, *dialog, g_DrumSetBlock.m_abBytes);
        },
        [this](CCmdUI& ui) { ui.Enable(m_Model.GetScore() != nullptr && DrumSetDialog() != nullptr); });
    OnCommand(
        kIdAutomaticDrumTrack,
        [this] {
            if (IDrumTrackDialog* dialog = DrumTrackDialog())
                OnAutomaticDrumTrack(m_Model, *dialog);
        },
        [this](CCmdUI& ui) { ui.Enable(m_Model.GetScore() != nullptr && DrumTrackDialog() != nullptr); });
    // Offered once the score dialogs and the editing operations give their
    // dialogs.
    const auto withEditingDialogs = [this](ScoreEditingCommand command) {
        return [this, command](CCmdUI& ui) {
            ui.Enable(m_Model.GetScore() != nullptr && ScoreEditingDialogsFor(command) != nullptr);
        };
    };
    const auto onEditingDialogs = [this](ScoreEditingCommand offered,
                                         void (IScoreEditingDialogs::*command)(CEMFDoc&)) {
        return [this, offered, command] {
            if (IScoreEditingDialogs* dialogs = ScoreEditingDialogsFor(offered))
                (dialogs->*command)(m_Model);
        };
    };
    OnCommand(kIdTranspose,
              onEditingDialogs(ScoreEditingCommand::Transpose, &IScoreEditingDialogs::OnTranspose),
              withEditingDialogs(ScoreEditingCommand::Transpose));
    OnCommand(kIdScoreHeader,
              onEditingDialogs(ScoreEditingCommand::ScoreHeader, &IScoreEditingDialogs::OnScoreHeader),
              withEditingDialogs(ScoreEditingCommand::ScoreHeader));
    // The Error Check window is the one the NIFF warning of Save As opens too.
    OnCommand(kIdErrorCheck, [this] { m_FileHost.ShowErrorCheck(m_Model); }, [this](CCmdUI& ui) {
        ui.Enable(m_Model.GetScore() != nullptr && GetErrorCheckWindow() != nullptr);
    });
}
