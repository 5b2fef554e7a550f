#pragma once
// CImageEditor: the image editor as the application meets it (its seam):
// image documents with their views, the program's image dialogs, and a
// scan's pages opened in a new image document.
#include "app/image_doc_seam.h"
#include "image_doc/qt_image_dialogs.h"

class CImageEditor : public IImageDocuments, public IImageDocumentTemplate
{
public:
    IImageDocumentTemplate* DocumentTemplate() override { return this; }
    std::unique_ptr<CDocument> MakeDocument(CDocTemplate& docTemplate) override;
    CView* MakeView(CDocument& document) override;
    bool OpenScanPages(ScanPages& pages) override;

private:
    CQtImageDialogs m_Dialogs;
};
