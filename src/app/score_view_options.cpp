// The score view's option commands as the "VOVView" block keeps them: what
// the view shows (emf_view_commands.h) written back to the block for every
// score window, with the side effects of some of them, and the colour,
// voice-colour and chord-font dialogs.

#include "app/score_view.h"

#include "app/app_settings.h"
#include "app/chord_symbol_dialogs.h"
#include "app/score_document.h"
#include "app/score_view_dialogs.h"
#include "app/view_options_block.h"
#include "editing/editor_state.h"
#include "store/midi_link.h"
#include "notation_tools/beam_repair.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/ui/emf_view_commands.h"
#include "view/view_options.h"
#include "vovdoc/score_object.h"

#include <QApplication>

namespace
{

constexpr int kIdRehearsalNumbers = 338;
constexpr int kIdRehearsalLetters = 339;
constexpr int kIdColourBlack = 115;
constexpr int kIdColourPart = 117;
constexpr int kIdVoiceVisibility = 33189;
constexpr int kIdImagePaneColour = 32931;
constexpr int kIdScorePaneColour = 32932;
constexpr int kIdChordFont = 63003;
constexpr int kIdVoiceColours = 32933;
constexpr int kIdHiddenColours = 32944;
// View > Cross-measure Beams > Do Not Break: every staff's beams are cut at
// its barlines, and joined again over them while the option is on.
constexpr int kIdCrossMeasureBeams = 63002;
// The MIDI image is rebuilt without the progress dialog's units.
constexpr int kRebuildQuietly = 0;

bool colourModeCommand(int id)
{
    return (id >= kIdColourBlack && id <= kIdColourPart) || id == kIdVoiceVisibility;
}

} // namespace

CScoreDocument* CScoreView::scoreDocument() const
{
    return dynamic_cast<CScoreDocument*>(GetDocument());
}

void CScoreView::runOptionCommand(int id)
{
    CScoreDocument* document = scoreDocument();
    if (m_pWindow == nullptr || document == nullptr)
        return;
    CScore* score = document->GetModel().GetScore();
    // The passes run for the option as the command leaves it, before the
    // command lays the score out again.
    if (id == kIdCrossMeasureBeams && score != nullptr)
        RunScoreBeamPasses(*score, (m_pWindow->Staves().m_Options.m_wOptions &
                                    kViewBeamsCrossBarlines) == 0);
    OnViewOptionCommand(*m_pWindow, id);
    StoreViewOptions(*m_pWindow);
    ApplyViewOptionsToAllWindows(kHintInvalidateArea, GetDocument());
    if (colourModeCommand(id))
        updateVoiceButtons();
    if (id == kIdRehearsalNumbers || id == kIdRehearsalLetters) {
        TheEditorState().UpdateRehearsalButtons(true);
        TheEditorState().RefreshToolCursor(0);
    }
    // Playback follows the colours by voice or by part of what is shown.
    if (colourModeCommand(id) && score != nullptr)
        if (IMidiLink* link = GetMidiLink(); link != nullptr)
            link->RebuildMidi(score->GetContext(), m_pWindow->PageView().m_nCursor,
                              kRebuildQuietly);
}

void CScoreView::chooseColour(int id)
{
    if (m_pWindow == nullptr)
        return;
    std::size_t offset = id == kIdImagePaneColour ? kVovViewImageBackground : kVovViewScoreBackground;
    // With Shift and Ctrl held the command sets the ink of page images or
    // the notation's default colour instead.
    if (TheEditorState().Host().ShiftAndCtrlHeld()) {
        QApplication::beep();
        offset = id == kIdImagePaneColour ? kVovViewImageInk : kVovViewDefaultColour;
    }
    const std::optional<COLORREF> colour =
        ScoreViewDialogs().ChooseColour(g_VovViewBlock.Dword(offset), m_pWindow);
    if (!colour)
        return;
    g_VovViewBlock.SetDword(offset, *colour);
    if (id == kIdScorePaneColour) {
        g_VovViewBlock.SetDword(kVovViewControllerBackground, *colour);
        if (CScoreDocument* document = scoreDocument();
            document != nullptr && document->GetModel().GetScore() != nullptr)
            document->GetModel().GetScore()->ApplyControllerSettings();
    }
    ApplyViewOptionsToAllWindows(0, GetDocument());
}

void CScoreView::chooseVoiceColours(int templateId)
{
    if (m_pWindow == nullptr)
        return;
    const bool hidden = templateId == kIddHiddenColours;
    const std::size_t voices = hidden ? kVovViewHiddenVoiceColours : kVovViewVoiceColours;
    const std::size_t common = hidden ? kVovViewHiddenColour : kVovViewAllVoicesColour;
    VoiceColourChoice start;
    for (std::size_t voice = 0; voice < start.m_acrVoices.size(); ++voice)
        start.m_acrVoices[voice] = g_VovViewBlock.Dword(voices + 4 * voice);
    start.m_crCommon = g_VovViewBlock.Dword(common);
    const std::optional<VoiceColourChoice> choice =
        ScoreViewDialogs().ChooseVoiceColours(templateId, start, m_pWindow);
    if (!choice)
        return;
    for (std::size_t voice = 0; voice < choice->m_acrVoices.size(); ++voice)
        g_VovViewBlock.SetDword(voices + 4 * voice, choice->m_acrVoices[voice]);
    g_VovViewBlock.SetDword(common, choice->m_crCommon);
    ApplyViewOptionsToAllWindows(kHintInvalidateArea, GetDocument());
    updateVoiceButtons();
}

void CScoreView::chooseChordFont()
{
    if (m_pWindow == nullptr)
        return;
    const std::optional<ChordFontChoice> choice =
        ScoreViewDialogs().ChooseChordFont(ChordFontOfBlock(), m_pWindow);
    if (!choice)
        return;
    SetChordFontOfBlock(*choice);
    ApplyViewOptionsToAllWindows(0, GetDocument());
}

void CScoreView::registerOptionCommands()
{
    // What the view shows: chord symbols, rehearsal marks, numbers, part
    // names, colours, the active staff, rectangles, beams and the Hint Box.
    for (const int id : ViewOptionCommandIds())
        OnCommand(
            id, [this, id] { runOptionCommand(id); },
            [this](CCmdUI& ui) {
                if (m_pWindow == nullptr) {
                    ui.Enable(false);
                    return;
                }
                const ViewCommandState state = ViewOptionCommandState(*m_pWindow, ui.GetID());
                ui.Enable(state.m_bEnabled);
                if (state.m_bRadio)
                    ui.SetRadio(state.m_nCheck != 0);
                else
                    ui.SetCheck(state.m_nCheck);
            });
    OnCommand(kIdImagePaneColour, [this] { chooseColour(kIdImagePaneColour); });
    OnCommand(kIdScorePaneColour, [this] { chooseColour(kIdScorePaneColour); });
    OnCommand(kIdChordFont, [this] { chooseChordFont(); });
    OnCommand(kIdGuitarChordLibrary, [this] { OpenGuitarChordLibrary(m_pWindow); });
    OnCommand(kIdVoiceColours, [this] { chooseVoiceColours(kIddVoiceColours); });
    OnCommand(kIdHiddenColours, [this] { chooseVoiceColours(kIddHiddenColours); });
}
