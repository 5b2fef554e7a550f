#pragma once
// Page images as Qt images, for the clipboard and for drawing on a page.

#include "images/image_record.h"

#include <QImage>

// A copy of the record's rows in the record's own format and palette
// (platform/dib_image.h); a null image for an empty record or no memory.
QImage ImageToDibSection(const ImageRecord* record);

// Writes the pixels of `band` (as wide as the record) back into the record's
// rows from `firstRow` (counted from the top): 24-bit rows take the colours,
// palette rows the index of the entry nearest each colour. Rows of the band
// below the record's last are left out.
void ImageFromBand(const QImage& band, ImageRecord* record, int firstRow);
