#include "app/new_score_modes.h"

#include "dialogs/new_doc_dialog.h"
#include "vovdoc/new_document.h"

namespace
{

constexpr int kNewScoreTempo = 120;

} // namespace

bool CNewScoreModes::RunNewDocumentDialog(CEMFDoc& doc)
{
    INewDocDialog defaultDialog;
    INewDocDialog& dialog = m_pDialog != nullptr ? *m_pDialog : defaultDialog;
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_nTempo = kNewScoreTempo;
    if (!dialog.DoModalNew(record))
        return false;
    return CreateFromNewDocDialog(doc, record) == 1;
}
