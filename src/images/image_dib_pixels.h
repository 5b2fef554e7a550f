#pragma once
// A page image as the device context draws it.

#include "images/image_record.h"
#include "platform/device_context.h"

// The record's bitmap: its rows, stride and palette as they stand.
inline DibPixels ImageDibPixels(const ImageRecord* record)
{
    DibPixels pixels;
    if (ImageGetBitmapInfo(record) == nullptr)
        return pixels;
    pixels.width = ImageGetWidth(record);
    pixels.height = ImageGetHeight(record);
    pixels.bitCount = ImageGetBitCount(record);
    pixels.stride = ImageGetStride(record);
    pixels.bits = ImageGetBits(record);
    pixels.palette = reinterpret_cast<const std::uint8_t*>(ImageGetPalette(record));
    pixels.paletteSize = ImageGetPaletteSize(record);
    return pixels;
}
