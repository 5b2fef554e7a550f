#pragma once
// CNewScoreModes: how the program starts a new score document, over the
// document operations that build each kind of score. The New Document
// dialog's score is built whole; the other modes keep the seam's answers
// until their operations exist.

#include "app/new_score_seam.h"

class INewDocDialog;

class CNewScoreModes : public INewScoreModes
{
public:
    // `dialog` is not owned; null takes the default dialog, which answers OK
    // with the stored record.
    explicit CNewScoreModes(INewDocDialog* dialog = nullptr) : m_pDialog(dialog) {}

    // The New Document dialog with the tempo preset to 120; OK builds its
    // score (CreateFromNewDocDialog), anything else makes no document.
    bool RunNewDocumentDialog(CEMFDoc& doc) override;

private:
    INewDocDialog* m_pDialog;
};
