#pragma once
// What the application asks of the image editor: the image template's
// documents and views, and a scan's pages opened in a new image document.
// The image editor installs its own; while none is installed image files
// are refused with a message.
#include "images/image_record.h"

#include <memory>

class CDocTemplate;
class CDocument;
class CView;

// The image template's documents and their views.
class IImageDocumentTemplate
{
public:
    virtual ~IImageDocumentTemplate() = default;
    virtual std::unique_ptr<CDocument> MakeDocument(CDocTemplate& docTemplate) = 0;
    virtual CView* MakeView(CDocument& document) = 0;
};

class IImageDocuments
{
public:
    virtual ~IImageDocuments() = default;
    // The maker of image documents; null while there is none.
    virtual IImageDocumentTemplate* DocumentTemplate() { return nullptr; }
    // Opens the pages in a new image document, which takes every page it
    // can hold (the others are freed); false, the pages left, when no
    // document could be made.
    virtual bool OpenScanPages(ScanPages& /*pages*/) { return false; }
};
