/*
 * Moves pages between image files and the document. Opening loads the file as a list, brings each
 * page taken to 1-bit or 8-bit grey and hands it to the document, which ends up empty if a page
 * fails. Saving uses the format stored in the document, so CheckSaveFormat, which may change that
 * format, belongs before SaveImagePages.
 */
#include "image_doc/image_doc_file.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "images/pixel_ops.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{

// A new 8-bit grey record of a 4-bit or 8-bit palette page, each pixel the
// mean of its palette entry's red, green and blue.
ImageRecordPtr greyOfIndexed(const ImageRecord* page)
{
    const int width = ImageGetWidth(page);
    const int height = ImageGetHeight(page);
    const int bits = ImageGetBitCount(page);
    const RgbQuad* palette = ImageGetPalette(page);
    const int entries = ImageGetPaletteSize(page);
    ImageRecordPtr grey = ImageNew();
    // ImageCreate takes the height before the width.
    if (grey == nullptr || ImageCreate(grey.get(), height, width, kImageGrey) != kImageOk)
        return nullptr;
    ImageTakeResolution(grey.get(), page);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = ImageGetRow(page, y);
        std::uint8_t* out = ImageGetRow(grey.get(), y);
        for (int x = 0; x < width; ++x) {
            // Two pixels share a byte at 4 bits, the left one in the high half: 0x3A gives index 3
            // for even x and 10 for odd x.
            const int index = bits == 4 ? (in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F : in[x];
            // A pixel may name an entry beyond a short palette; it turns black instead of reading
            // past the table.
            if (index >= entries) {
                out[x] = 0;
                continue;
            }
            const RgbQuad& c = palette[index];
            // The sum is formed as int, so it cannot overflow a byte: 200, 100 and 50 give 350 / 3
            // = 116.
            out[x] = static_cast<std::uint8_t>((c.rgbRed + c.rgbGreen + c.rgbBlue) / 3);
        }
    }
    return grey;
}

// The list's page as the editor holds it: a 1-bit or grey page moved out
// of the list (no copy), any other made grey.
ImageRecordPtr takeEditablePage(ImageRecord* listed)
{
    const int type = ImageGetType(listed);
    if (type != kImageBinary && type != kImageGrey)
        return EditablePageOf(listed);
    ImageRecordPtr page = ImageNew();
    if (page != nullptr)
        ImageMoveInto(page.get(), listed);
    return page;
}

} // namespace

std::string ImageFileExtension(std::string_view path)
{
    // The folder is cut off first, so a dot in its name does not count: "scans.old/page" has no
    // extension. Neither has ".tif", whose only dot comes first.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(name.substr(dot + 1));
}

bool IsPdfPath(std::string_view path)
{
    std::string extension = ImageFileExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "pdf";
}

ImageRecordPtr EditablePageOf(const ImageRecord* page)
{
    switch (ImageGetType(page)) {
    case kImageBinary:
    case kImageGrey:
        // A crop to the full size serves as the copy, so the caller's page stays untouched.
        return ImageCropClamped(page, 0, 0, ImageGetWidth(page), ImageGetHeight(page));
    case kImageRgb: {
        ImageRecordPtr grey = ImageNew();
        if (grey == nullptr || ImageRgbToGrey(grey.get(), page) != kImageOk)
            return nullptr;
        return grey;
    }
    case kImagePalette:
    case kImageGrey16:
        return greyOfIndexed(page);
    default:
        return nullptr;
    }
}

bool OpenImagePages(CImageDoc& doc, const std::string& path, ImageOpenReport* report)
{
    // Runs before the load, so the former pages are gone even when the file cannot be read.
    doc.Clear();
    int code = 0;
    const ImageListPtr list = ImageLoadFile(path.c_str(), &code);
    // Filled in before the null check, so the caller gets the code from a failed load too.
    report->nFormat = code;
    report->bRead = list != nullptr;
    if (list == nullptr)
        return false;
    report->nFilePages = ImageListCount(list.get());
    doc.SetFileFormat(code);
    // The report keeps the file's full count, so a caller can tell that pages were left out: a
    // file of 40 reports 40 while 32 are taken.
    const int taken = std::min(report->nFilePages, kImageDocMaxPages);
    for (int i = 0; i < taken; ++i) {
        ImageRecordPtr page = takeEditablePage(ImageListGet(list.get(), i));
        // AddPage takes over the record. One page that fails empties the document, so a partly
        // loaded file is never left open.
        if (page == nullptr || doc.AddPage(page) == 0) {
            doc.Clear();
            return false;
        }
    }
    if (doc.GetPageCount() == 0)
        return false;
    doc.SetCurrentPage(0);
    // Transparent mode is kept only if the first page is 1-bit, the rule page changes follow as
    // well.
    if (ImageGetType(doc.GetCurrentPage()) != kImageBinary)
        doc.SetSelectionMode(kSelectionOpaque);
    return true;
}

SaveFormatCheck CheckSaveFormat(CImageDoc& doc)
{
    bool allBinary = true;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        allBinary = allBinary && ImageGetType(doc.GetPage(i)) == kImageBinary;
    switch (doc.GetFileFormat()) {
    case kFormatTiffGroup4:
        return allBinary ? SaveFormatCheck::Passes : SaveFormatCheck::GreyAsGroup4;
    case kFormatTiffNone:
    case kFormatTiffPackBits:
        return SaveFormatCheck::Passes;
    case kFormatBmp:
        // Needs exactly one page; an empty document gets the same answer as several.
        return doc.GetPageCount() == 1 ? SaveFormatCheck::Passes : SaveFormatCheck::MultiPageBmp;
    default:
        // The answer is still UnknownFormat, but the document now has a format that fits its
        // pages: Group 4 for several pages that are all 1-bit, else PackBits. A second check would
        // pass.
        doc.SetFileFormat(doc.GetPageCount() > 1 && allBinary ? kFormatTiffGroup4
                                                              : kFormatTiffPackBits);
        return SaveFormatCheck::UnknownFormat;
    }
}

int ProposedSaveFormat(const CImageDoc& doc)
{
    return doc.GetPageCount() == 1 ? kFormatTiffPackBits : kFormatTiffGroup4;
}

int SaveImagePages(const CImageDoc& doc, const std::string& path)
{
    // Borrowed pointers in page order; the document keeps ownership and must not change until the
    // save returns.
    std::vector<const ImageRecord*> pages;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        pages.push_back(doc.GetPage(i));
    return ImageSaveArray(path.c_str(), pages.data(), static_cast<int>(pages.size()),
                          doc.GetFileFormat());
}
