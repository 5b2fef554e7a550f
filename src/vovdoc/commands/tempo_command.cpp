/*
 * Passes the score's tempo through the Tempo dialog and carries the answer to the MIDI link, the
 * score and the views. The dialog's mark record is the exchange buffer, filled before DoModal and
 * read back after OK. The link gets the new tempo before the score changes, and SetTempo comes
 * last, after either way of storing it.
 */
#include "vovdoc/commands/tempo_command.h"

#include "dialogs/tempo_dialog.h"
#include "store/midi_link.h"
#include "store/records/mark_records.h"
#include "store/tagged_cursors.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

constexpr int kTempoControllerKind = 2;

// Packs the note value into the low byte and the dots into the next, as m_nBeatUnit takes them:
// value 2 with one dot gives 2 + 256 = 258.
int beatOf(const CTempoMarkCursor& mark)
{
    const auto* record = reinterpret_cast<const MetronomeRecord*>(mark.GetObject());
    return record->m_bValue | (record->m_bDots << 8);
}

} // namespace

int OnTempo(CEMFDoc& doc, ITempoDialog& dialog)
{
    CScore* score = doc.GetScore();
    CTempoMarkCursor* own = dialog.Record();
    if (score == nullptr || own == nullptr || own->GetObject() == nullptr)
        return 0;
    ScoreContext* context = score->GetContext();
    own->SetQuarterTempo(context->m_nTempo, context->m_nBeatUnit);
    if (!dialog.DoModal())
        return 0;
    const bool negative = context->m_nTempo < 0;
    const int quarter = own->GetQuarterTempo();
    // The sign comes from the score, not the dialog: with -120 stored, an answer of 96 becomes
    // -96.
    const int tempo = negative ? -quarter : quarter;
    const auto beat = static_cast<std::int16_t>(beatOf(*own));
    if (IMidiLink* link = GetMidiLink())
        link->SetTempo(doc.GetHeader(), context, tempo);
    // Zero is stored directly too, outside a transaction.
    if (tempo <= 0) {
        context->m_nTempo = static_cast<std::int16_t>(tempo);
        context->m_nBeatUnit = beat;
        doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
    } else {
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            working.GetContext()->m_nTempo = static_cast<std::int16_t>(tempo);
            working.GetContext()->m_nBeatUnit = beat;
            doc.EndScoreTransaction(working, true, nullptr);
        }
    }
    if (doc.ControllerPaneShows(kTempoControllerKind))
        doc.GetScore()->RefreshControllers(true);
    doc.SetTempo(tempo, 0);
    return 1;
}
