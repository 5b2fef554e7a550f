#include "app/recognize_document.h"

#include "recognition/driver/document_page_host.h"
#include "recognition/driver/recognize_files.h"
#include "store/score_cursor.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

int RecognizeDocumentPages(CEMFDoc& doc)
{
    if (doc.GetScore() == nullptr)
        return -1;
    // The driver inserts the recognised part after the one at cursor 0.
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    CDocumentPageHost host(doc);
    return RecognizeFiles(doc.GetHeader(), host);
}
