/*
 * Turns a page file's path and its bitmap header into the texts Image Info shows. The two public
 * functions share no state: one cuts the path into folder, title and type, the other formats size
 * and resolution for the chosen unit and takes the unit names from the string table.
 */
#include "image_doc/image_dialogs.h"
#include "image_doc/image_doc_strings.h"

#include "platform/string_table.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace
{

// Exact metres per inch, as the dialogs convert.
constexpr double kMetresPerInch = 0.0254;

std::string text(int id)
{
    return std::string(platform::LoadString(id));
}

} // namespace

ImageFileParts SplitImageFileName(std::string_view path)
{
    ImageFileParts parts;
    const std::size_t slash = path.find_last_of("/\\");
    // A path whose last separator is its first character also stays whole: "/scan.tif" gives an
    // empty folder, title "/scan" and type "TIF".
    if (slash == std::string_view::npos || slash == 0) {
        parts.strTitle = std::string(path);
    } else {
        parts.strFolder = std::string(path.substr(0, slash));
        parts.strTitle = std::string(path.substr(slash + 1));
    }
    const std::size_t dot = parts.strTitle.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        parts.strType = parts.strTitle.substr(dot + 1);
        // toupper is undefined for negative values, hence the cast to unsigned char first.
        for (char& c : parts.strType)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        parts.strTitle.resize(dot);
    }
    return parts;
}

ImageInfoValues ComputeImageInfo(const BitmapInfoHeader& header, int bitsOverride, int unit)
{
    ImageInfoValues values;
    values.strBits = std::to_string(bitsOverride != 0 ? bitsOverride : header.biBitCount);
    const int width = header.biWidth;
    // A negative height marks a bitmap stored top row first; the size shown is its magnitude.
    const int height = std::abs(header.biHeight);
    const int xPpm = header.biXPelsPerMeter;
    const int yPpm = header.biYPelsPerMeter;
    // Rounded to whole dots per inch: 11811 per metre gives 299.9994, so 300. Below 20 per metre
    // the result is 0, which the inch sizes must not divide by.
    const int xDpi = static_cast<int>(std::lround(xPpm * kMetresPerInch));
    const int yDpi = static_cast<int>(std::lround(yPpm * kMetresPerInch));
    auto inches = [](int pixels, int dpi) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", dpi != 0 ? double(pixels) / dpi : 0.0);
        return std::string(buffer);
    };
    auto millimetres = [](int pixels, int ppm) {
        // 2480 pixels at 11811 per metre are 0.20997 m, shown as 210.
        return std::to_string(ppm != 0 ? std::lround(double(pixels) / ppm * 1000.0) : 0L);
    };
    switch (unit) {
    case kUnitInch:
        // Divides by the rounded resolution, so the size agrees with the dpi shown beside it: 2480
        // pixels at 300 dpi give "8.3".
        values.strWidth = inches(width, xDpi);
        values.strHeight = inches(height, yDpi);
        values.strXRes = std::to_string(xDpi);
        values.strYRes = std::to_string(yDpi);
        values.strSizeUnit = text(IDS_UNIT_INCHES);
        values.strResUnit = text(IDS_UNIT_DPI);
        break;
    case kUnitMetric:
        values.strWidth = millimetres(width, xPpm);
        values.strHeight = millimetres(height, yPpm);
        // Adding 500 rounds to the nearest whole dot per millimetre: 11811 becomes 12.
        values.strXRes = std::to_string((xPpm + 500) / 1000);
        values.strYRes = std::to_string((yPpm + 500) / 1000);
        values.strSizeUnit = text(IDS_UNIT_MM);
        values.strResUnit = text(IDS_UNIT_DPMM);
        break;
    // Pixels also serve for a unit value outside the enum.
    default:
        values.strWidth = std::to_string(width);
        values.strHeight = std::to_string(height);
        values.strXRes = std::to_string(xDpi);
        values.strYRes = std::to_string(yDpi);
        values.strSizeUnit = text(IDS_UNIT_PIXELS);
        values.strResUnit = text(IDS_UNIT_DPI);
        break;
    }
    return values;
}
