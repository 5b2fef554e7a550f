#pragma once
// The image document's pages on paper and in PDF: each page fitted to the
// printable area, its proportions kept, and centred.
#include <string>

class CImageDoc;
class QPagedPaintDevice;

// Paints pages first..last (0-based) of `doc` onto `device`, one a sheet.
// False when the device cannot be painted on.
bool PaintPagesFitted(QPagedPaintDevice& device, const CImageDoc& doc, int first, int last);

// Writes every page to the PDF file at `path`, through a file beside it
// that replaces it only when every page is written. False with the reason
// in `error`.
bool WriteImagePdf(const CImageDoc& doc, const std::string& path, std::string* error);
