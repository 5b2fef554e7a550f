#pragma once
// The open-file record of the TIFF layer, for the file entry points.

#include "images/image_failure.h"
#include "images/tiff_file.h"

#include <string>

struct tiff;

struct TiffFile {
    tiff* m_pTiff = nullptr;
    int m_nMode = 0; // 0 reading, 1 writing
    std::string m_strPath;
    // Set by the error handler while an entry point runs; every entry point
    // clears it first and fails when it is set after a libtiff call.
    bool m_bError = false;
    std::string m_strError; // libtiff's first error text in the running entry point
    // Why the last entry point failed, for the message box of the caller.
    ImageFailure m_failure;
};

// TiffOpenRead and TiffOpenWrite, with the reason for a failure.
TiffFile* TiffOpen(const char* path, int mode, ImageFailure* failure);
