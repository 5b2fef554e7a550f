#pragma once
// The recognition driver's page walker answered by a score document: each
// entry of the document's page list prepared by CEMFDoc::ApplyPageLayout and
// handed to the driver as its job.

#include "recognition/driver/recognition_host.h"
#include "vovdoc/page_images.h"

class CEMFDoc;

class CDocumentPageHost : public IRecognitionHost
{
public:
    explicit CDocumentPageHost(CEMFDoc& doc) : m_Doc(doc) {}

    int ApplyPageLayout(RecognitionJob& job, int index, int mode) override;
    // Every empty measure of the new score part takes a whole rest, entered
    // as note entry enters one.
    void InsertEmptyRests(ScoreContext* context) override;
    // The page's mean head width becomes the document's staff space, the
    // distance Join Voices measures by.
    void SetStaveValue(int value) override;

private:
    CEMFDoc& m_Doc;
    // The document's record of the page being prepared; the job's image
    // belongs to the document's page list.
    PageLayoutRecord m_Record;
};
