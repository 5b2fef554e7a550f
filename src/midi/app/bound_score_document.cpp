#include "midi/app/bound_score_document.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "midi/conversion/score_to_midi.h"
#include "view/view_options.h"
#include "vovdoc/score_object.h"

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
    if (context == nullptr)
        return;
    context->m_nTempo = static_cast<std::int16_t>(bpm);
    RebuildMidiKeepCursor();
    score->SetModifiedFlag(true);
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
