// The one place where the recognition writes the store's page values: the
// store reads them, as its own interface, when it inserts and clips the
// records of the page that is being made.

#include "recognition/driver/store_handover.h"

#include "recognition/pages/page/recognition_page.h"
#include "store/page_resolution.h"

void HandResolutionToStore(const CRecognitionPage& page)
{
    SetPageResolution(page.RecDpi());
}

void HandPageSizeToStore(const CRecognitionPage& page)
{
    g_PageImageSize = page.Descriptor();
}
