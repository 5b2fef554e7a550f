#pragma once
// Opening and saving an image document's pages, without the dialogs: the
// file-name tests, the pages taken from a file, and the check of a save
// format against the pages.
#include "image_doc/image_doc.h"

#include <string>
#include <string_view>

// The extension of the path's file name (after its last dot, a dot after
// the name's first character), either separator ending the folder; empty
// when the name has none.
std::string ImageFileExtension(std::string_view path);
// Whether the file name ends in ".pdf", in any case.
bool IsPdfPath(std::string_view path);

// A page the editor holds: 1-bit and 8-bit grey pages as they are, 24-bit,
// 4-bit and palette pages made 8-bit grey (each pixel the mean of its red,
// green and blue). Null when the page cannot be made or copied.
ImageRecordPtr EditablePageOf(const ImageRecord* page);

// What opening a file found.
struct ImageOpenReport {
    int nFormat = 0;    // the code the reader gave: TIFF compression, 1024 or 1025 BMP
    int nFilePages = 0; // pages in the file; more than kImageDocMaxPages were cut
    bool bRead = false; // the file read (the reader explained when not)
};

// Empties `doc` and fills it with the pages of the file at `path` (at most
// kImageDocMaxPages); the file format becomes the reader's code, and the
// selection mode opaque for a first page that is not 1-bit. True when the
// file read and every page taken was copied; otherwise `doc` is empty.
bool OpenImagePages(CImageDoc& doc, const std::string& path, ImageOpenReport* report);

// The result of checking a save format against the pages.
enum class SaveFormatCheck {
    Passes,
    GreyAsGroup4,   // a grey page cannot be written as CCITT Group 4
    MultiPageBmp,   // a BMP holds one page
    UnknownFormat,  // not a format the editor writes; a fitting one was chosen
};
// Checks the document's file format; for an unknown one sets the format
// to Group 4 when there are several pages, all 1-bit, else PackBits.
SaveFormatCheck CheckSaveFormat(CImageDoc& doc);
// The format a document without a file is proposed in: PackBits for one
// page, Group 4 for more.
int ProposedSaveFormat(const CImageDoc& doc);

// Writes every page to `path` in the document's format; 0 or the writer's
// status (the writer has said why).
int SaveImagePages(const CImageDoc& doc, const std::string& path);
