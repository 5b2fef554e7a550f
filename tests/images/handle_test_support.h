#pragma once
// Helpers of the tests of image handles and CImage: pages in handle sense (a
// set bit of a 1-bit page is white).

#include "images/image_handle.h"

#include <cstdint>
#include <functional>
#include <vector>

// A 1-bit image of `width` x `height` in handle sense (palette entry 0 black,
// 1 white), each pixel black where `black(x, y)` (y from the top).
ImageHandle MakeHandleImage(int width, int height, const std::function<bool(int x, int y)>& black);
// Whether pixel (x, y) of a 1-bit record in handle sense is black.
bool IsBlack(const ImageRecord* record, int x, int y);
// A copy of a 1-bit record in handle sense turned into the library's sense,
// to be compared with pages read from files.
ImageRecordPtr LibrarySenseCopy(const ImageRecord* record);
// Whether palette entries 0 and 1 of the record are black and white.
bool HasHandlePalette(const ImageRecord* record);
// The record's packed bitmap: header, palette and rows, as a clipboard or a
// scanner hands one over.
std::vector<std::uint8_t> PackedDib(const ImageRecord* record);
