/*
 * Answers the MIDI side's questions about a score and carries its changes back into that score.
 * Each call goes through document(), which searches the open score documents for the one holding
 * this header, and the result is not kept between calls. Tempo and channel changes are written to
 * the score's context first, and the MIDI is then rebuilt from that context.
 */
#include "midi/app/bound_score_document.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "app/view.h"
#include "midi/conversion/score_to_midi.h"
#include "store/midi_channels.h"
#include "store/part_midi.h"
#include "store/score_tree.h"
#include "view/view_options.h"
#include "vovdoc/score_object.h"

#include <QTimer>

// The returned pointer still belongs to the template's list, so use it within the current call and
// do not store it.
CScoreDocument* CBoundScoreDocument::document() const
{
    const CApp* app = GetApp();
    const CDocTemplate* scores = app != nullptr ? app->GetDocTemplate(kDocKindScore) : nullptr;
    if (scores == nullptr)
        return nullptr;
    for (const auto& open : scores->GetDocuments()) {
        auto* score = dynamic_cast<CScoreDocument*>(open.get());
        if (score != nullptr && score->GetModel().GetHeader() == m_pHeader)
            return score;
    }
    return nullptr;
}

namespace
{

// The score view's play-or-pause command.
constexpr int kScorePlayPauseCommand = 32922;

// Accepts null, so the result of document() can be passed straight in.
ScoreContext* contextOf(CScoreDocument* document)
{
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    return score != nullptr ? score->GetContext() : nullptr;
}

} // namespace

std::string CBoundScoreDocument::GetTitle() const
{
    const CScoreDocument* score = document();
    return score != nullptr ? score->GetTitle() : std::string();
}

std::string CBoundScoreDocument::GetPathName() const
{
    const CScoreDocument* score = document();
    return score != nullptr ? score->GetPathName() : std::string();
}

void CBoundScoreDocument::SetModifiedFlag(bool modified)
{
    if (CScoreDocument* score = document())
        score->SetModifiedFlag(modified);
}

void CBoundScoreDocument::SetTempo(int bpm)
{
    CScoreDocument* score = document();
    ScoreContext* context = contextOf(score);
    // A context can only come from a found document, so passing this test also proves that score
    // is not null for the calls below.
    if (context == nullptr)
        return;
    // Stored before the rebuild, which works from the context. The value is narrowed to 16 bits
    // without a check, so bpm has to fit in that range.
    context->m_nTempo = static_cast<std::int16_t>(bpm);
    RebuildMidiKeepCursor();
    score->SetModifiedFlag(true);
    score->UpdateAllViews(nullptr);
}

void CBoundScoreDocument::ResetMidi()
{
    ScoreContext* context = contextOf(document());
    if (context == nullptr)
        return;
    AssignMidiChannels(context);
    InitAllMidi(context);
    // Comes last, so that the MIDI is built from the channels and settings just reset.
    RebuildMidi(context, kWorkCursor, 0);
}

// True means that the command was queued, not that playing has begun.
bool CBoundScoreDocument::PostPlayCommand()
{
    const CScoreDocument* score = document();
    if (score == nullptr || score->GetViews().empty())
        return false;
    // Posted, as the command would come from the score window itself: the
    // view goes with its window, and the command with it.
    CView* view = score->GetViews().front();
    QTimer::singleShot(0, view, [view] { view->OnCmdMsg(kScorePlayPauseCommand, nullptr); });
    return true;
}

void CBoundScoreDocument::UpdateAllViews()
{
    if (CScoreDocument* score = document())
        score->UpdateAllViews(nullptr);
}

int CBoundScoreDocument::GetViewOptions() const
{
    // The views draw with the default options until the score view keeps
    // options of its own.
    return ViewDrawOptions().m_wOptions;
}

void CBoundScoreDocument::RebuildMidiKeepCursor()
{
    if (ScoreContext* context = contextOf(document()))
        ::RebuildMidiKeepCursor(context, 0);
}

int CBoundScoreDocument::GetMeasureNumberOffset() const
{
    const ScoreContext* context = contextOf(document());
    return context != nullptr ? context->m_nStartMeasure : 0;
}
