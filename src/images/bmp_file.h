#pragma once
// BMP page files: one uncompressed device-independent bitmap of 1, 4, 8 or
// 24 bits behind a 14-byte file header (see bitmap_layout.h).

#include "images/image_list.h"

#include <cstdint>

// Codes a BMP read leaves in its `code` output.
inline constexpr int kBmpUncompressed = 1024; // also the initial value
inline constexpr int kBmpCompressed = 1025;   // not readable

// The largest BMP file read. A BMP is read whole before its page is made,
// so the file and the page are in memory together: 1 GiB is ten times a
// 24-bit A4 page at 600 dpi (105 MB), and keeps a read well inside the
// memory of an ordinary machine.
inline constexpr std::uint64_t kBmpFileLimit = std::uint64_t{1} << 30;

// A list holding the one page of the BMP file at `path`, or null when the
// file is not a complete, uncompressed BMP of 1, 4, 8 or 24 bits, or is not
// a regular file of at most kBmpFileLimit bytes. `code` becomes 1024, or
// 1025 for a compressed file, once the file has been read. With `convert`,
// grey pages are thresholded at ImageAutoThreshold and pages other than
// 1-bit or grey refused. Shows no message.
ImageListPtr BmpLoad(const char* path, int* code, bool convert);

// Writes the list's first record as a BMP file, over any file at `path`
// only once it is complete. 0, or -2 when nothing was written.
int BmpSave(const char* path, const ImageList* list);
