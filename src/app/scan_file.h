#pragma once
// Saving the pages of a scan: one multi-page TIFF file, uncompressed or in
// CCITT Group 4, chosen by the filter row of the save dialog.

#include "images/image_record.h"

#include <string>
#include <string_view>

// A row of the save-scan format table (the filter rows of RCDATA 68).
struct ScanFormat {
    int nCompression;           // the TIFF compression tag value
    std::string_view extension; // the file's extension, with its dot
};

// The filter row preselected in the save dialog: CCITT Group 4.
inline constexpr int kDefaultScanFilter = 2;

// Row 1 uncompressed, row 2 CCITT Group 4, both ".TIF"; an index outside
// the table gives the default row.
ScanFormat ScanFormatOfFilter(int filterIndex);

// `path` with the extension of its file name replaced by `extension`: the
// name's part from its last "." on gives way, a name without one gets the
// extension added. A dot in a folder name is never taken for the name's.
std::string WithScanExtension(std::string_view path, std::string_view extension);

// Writes every page, in order, into one TIFF file at `path`, with the
// compression given. The file is written beside its target and renamed into
// place only when every page was written, so a failure leaves whatever was
// at `path` as it was and no partial file. False on failure, with the reason
// in `error` (which page, and why). The pages are not changed.
bool WriteScanFile(const std::string& path, const ScanPages& pages, int compression,
                   std::string* error);
