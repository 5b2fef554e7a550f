/*
 * Makes the documents and views the application asks for, and turns a scan into a new image
 * document by adding editable copies of its pages.
 */
#include "image_doc/image_editor.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "image_doc/image_doc_file.h"
#include "image_doc/image_document.h"
#include "image_doc/image_view.h"

std::unique_ptr<CDocument> CImageEditor::MakeDocument(CDocTemplate& docTemplate)
{
    return std::make_unique<CImageDocument>(docTemplate, m_Dialogs);
}

// Gives null for a document of another class; otherwise the caller receives a newly allocated
// view.
CView* CImageEditor::MakeView(CDocument& document)
{
    auto* image = dynamic_cast<CImageDocument*>(&document);
    return image != nullptr ? new CImageView(*image) : nullptr;
}

bool CImageEditor::OpenScanPages(ScanPages& pages)
{
    CApp* app = GetApp();
    CDocTemplate* docTemplate = app != nullptr ? app->GetDocTemplate(kDocKindImage) : nullptr;
    auto* document = docTemplate != nullptr
                         ? dynamic_cast<CImageDocument*>(docTemplate->OpenDocumentFile({}, true))
                         : nullptr;
    if (document == nullptr)
        return false;
    CImageDoc& doc = document->GetModel();
    for (ImageRecordPtr& page : pages) {
        // Scanned pages take the kinds the editor holds (1-bit or grey); a
        // page it cannot hold is freed with the list.
        if (ImageRecordPtr editable = EditablePageOf(page.get()))
            doc.AddPage(editable);
    }
    // The document has its own copies by now, so the scanned originals can be released.
    pages.clear();
    doc.SetCurrentPage(0);
    doc.SetTool(kImageToolSelection);
    // The pages are in no file yet, so the document has to count as modified from the start.
    doc.SetModified(true);
    return true;
}
