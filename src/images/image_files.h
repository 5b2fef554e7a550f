#pragma once
// Page files as a whole: what opening and saving a page image calls.
//
// These entry points show one error box (caption "ERROR", texts of
// resources/strings/images.tsv) when they refuse a file or fail to write
// one, and return the codes of the layers below. Saving writes to a new file
// beside the target and renames it over the target only when every page was
// written, so a failed save leaves the old file as it was.

#include "images/bmp_file.h"
#include "images/image_failure.h"
#include "images/tiff_file.h"

// Format codes by which callers choose how a list is written.
inline constexpr int kFormatTiffNone = 1;
inline constexpr int kFormatTiffNoneAlt = 40;
inline constexpr int kFormatTiffGroup4 = 4;
inline constexpr int kFormatTiffGroup4Alt = 262184;
inline constexpr int kFormatTiffPackBits = 32773;
inline constexpr int kFormatTiffPackBitsAlt = 65576;
inline constexpr int kFormatBmp = 1024;

// Every page of a BMP (a file that starts with "BM") or TIFF file as read;
// null when it does not read. `code` becomes the BMP code (1024, or 1025
// for a compressed BMP) or the Compression tag of the TIFF's first page.
// Only a regular file that is not empty is read: a BMP of at most
// kBmpFileLimit bytes, a TIFF of at most kTiffFileLimit bytes and
// kTiffPageLimit pages that fit kTiffPageMemoryBudget. A cancelled read
// shows no message.
ImageListPtr ImageLoadFile(const char* path, int* code);
// The same with every page made 1-bit: grey BMP pages at the automatic
// threshold, grey TIFF pages at the automatic threshold or `ask`'s answer.
ImageListPtr ImageLoadFileBinary(const char* path, int* code, const ThresholdPrompt& ask);
// TIFF only, every page 1-bit.
ImageListPtr ImageLoadTiffBinary(const char* path, const ThresholdPrompt& ask);
// ImageLoadFileBinary and ImageLoadTiffBinary for callers that report a
// failure in their own words: nothing is shown, and the reason a file does
// not read is left in `failure`.
ImageListPtr ImageReadFileBinary(const char* path, int* code, const ThresholdPrompt& ask,
                                 ImageFailure* failure);
ImageListPtr ImageReadTiffBinary(const char* path, const ThresholdPrompt& ask,
                                 ImageFailure* failure);

// Writes the list by the format code: every page as TIFF, or the first page
// as BMP; a failure's message gives its reason. 0; -1 when the file could
// not be created or put in place; -2 BMP not written; -4 an unknown code, a
// null path, an empty list or a page that is neither 1-bit nor grey; -5 a
// TIFF library error; -1 no memory.
int ImageSaveList(const char* path, const ImageList* list, int formatCode);
// Writes deep copies of `count` records by ImageSaveList. -4 for a null path
// or array, -1 when a copy cannot be made (nothing is written then).
int ImageSaveArray(const char* path, const ImageRecord* const* records, int count, int formatCode);
// A one-page TIFF: code 40 uncompressed, any other Group 4. 0, -5 (also when
// the file cannot be created), or CompressTIFF's error.
int ImageSaveTiff(const char* path, const ImageRecord* record, int formatCode);
