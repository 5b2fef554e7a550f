#pragma once
// The open-file record of the TIFF layer, for the file entry points.

#include "images/image_failure.h"
#include "images/tiff_file.h"
#include "platform/input_file.h"

#include <memory>
#include <string>

struct tiff;

struct TiffHandleCloser {
    void operator()(tiff* handle) const noexcept;
};

struct TiffFile {
    int m_nMode = 0; // kTiffModeRead or kTiffModeWrite
    std::string m_strPath;
    // Set by the error handler while an entry point runs; every entry point
    // clears it first and fails when it is set after a libtiff call.
    bool m_bError = false;
    std::string m_strError; // libtiff's first error text in the running entry point
    // Why the last entry point failed, for the message box of the caller.
    ImageFailure m_failure;
    // Declared last so that it is closed first: libtiff may still report an
    // error while closing, into the fields above.
    std::unique_ptr<tiff, TiffHandleCloser> m_pTiff;
};

// TiffOpenRead and TiffOpenWrite, with the reason for a failure.
inline constexpr int kTiffModeRead = 0;
inline constexpr int kTiffModeWrite = 1;
TiffFilePtr TiffOpen(const char* path, int mode, ImageFailure* failure);
// Opens for reading the TIFF in `input`, a regular file opened at its start;
// libtiff takes over its descriptor once the file opens as a TIFF.
TiffFilePtr TiffOpenInput(platform::CInputFile& input, const std::string& name,
                          ImageFailure* failure);
