#pragma once
// What the store keeps of the page being recognised. The store places and
// clips the records of the selected page by its own resolution values and
// 1-bit page size (store/page_resolution.h), not by the page the
// recognition works on; the driver hands them over here, and nowhere else.

class CRecognitionPage;

// The page's resolution as the store's: RecDpi and its units, which the
// store's record insertion measures by.
void HandResolutionToStore(const CRecognitionPage& page);

// The page's descriptor as the store's page size of the selected page
// (width, height, bytes per row, and the byte size and bit sense with them).
void HandPageSizeToStore(const CRecognitionPage& page);
