#pragma once
// Pixel operations on page images.
//
// Operations that produce an image build it into `destination`, freeing the
// image it held; `destination` may be the source. The result takes the
// source's resolution through the dpi accessors, so resolutions are rounded
// down to whole multiples of 39 pixels per metre.

#include "images/image_record.h"

// 1-bit image of an 8-bit grey source, a pixel black where its grey value is
// below `threshold`. 0, -1 no memory, -4 when the source is not 8-bit.
int ImageThreshold(ImageRecord* destination, const ImageRecord* source, int threshold);

// The threshold 20..254 that separates the two grey levels of the page best
// (the maximum-correlation form of Otsu's method, plus 20).
int ImageAutoThreshold(const ImageRecord* source);

// In place: a 1-bit record stays as it is, a grey record is thresholded. 0,
// or -1 for any other type or no memory.
int ImageToBinary(ImageRecord* record, int threshold);

// 8-bit grey of a 24-bit source, (r + g + b) / 3. 0, -1, -4 when the source
// is not 24-bit.
int ImageRgbToGrey(ImageRecord* destination, const ImageRecord* source);
// A new grey record of a 24-bit record, which is always freed; null on
// failure.
ImageRecordPtr ImageRgbToGreyFree(ImageRecordPtr source);

// In place: every pixel of a 1-bit or grey image inverted; the bits after
// the last pixel of a 1-bit row stay clear. Other types: a level-1 message
// and -4, the pixels unchanged.
int Invert(ImageRecord* record);
// Invert, always 0.
int ImageInvert(ImageRecord* record);

// The width x height rectangle whose top-left is (x, y) of a 1-bit or grey
// source. -4 for another type or a rectangle not wholly inside the source.
int ImageCrop(ImageRecord* destination, const ImageRecord* source, int x, int y, int width,
              int height);
// A new record of the rectangle, its width and height cut at the source's
// right and bottom edges; null when (x, y) is outside the source or on
// failure.
ImageRecordPtr ImageCropClamped(const ImageRecord* source, int x, int y, int width, int height);

// Copies every pixel of a 1-bit source into a 1-bit destination with the
// source's top-left at row y and at column x rounded down to a multiple of 8.
// Pixels that fall outside the destination are left out. 0, or -1 when
// either image is not 1-bit.
int ImagePaste(ImageRecord* destination, const ImageRecord* source, int x, int y);

// Grey image of `width` x `height` of a 1-bit source, each value 255 times
// the share of clear bits in its block. 0, -1 no memory, -4 for a source
// that is not 1-bit or a size outside 1..kImageMaxSide.
int ImageReduceToGrey(ImageRecord* destination, const ImageRecord* source, int width, int height);
// A new 1-bit record: ImageReduceToGrey then ImageThreshold; null on failure.
ImageRecordPtr ImageReduceForDisplay(const ImageRecord* source, int width, int height,
                                     int threshold);
