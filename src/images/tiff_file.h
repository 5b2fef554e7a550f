#pragma once
// TIFF page files through libtiff: one or many pages, uncompressed, CCITT
// Group 4 or PackBits; 1-bit and 8-bit grey pages.
//
// Every entry point routes libtiff's errors and warnings through handlers
// bound to its own open file (no process-wide handler state): warnings go to
// ImageMessage at level 2 and libtiff carries on; an error goes to
// ImageMessage at level 1 and ends the entry point with -5 (the open
// functions give null). TIFF files are used from one thread at a time.

#include "images/image_list.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

struct TiffFile;

// Closes the file (writing what is pending) and frees its record.
struct TiffFileDeleter {
    void operator()(TiffFile* file) const noexcept;
};
using TiffFilePtr = std::unique_ptr<TiffFile, TiffFileDeleter>;

// Compression tag values this layer writes.
inline constexpr int kTiffNoCompression = 1;
inline constexpr int kTiffGroup4 = 4;
inline constexpr int kTiffPackBits = 32773;

// Written into the Software tag of every page.
inline constexpr const char* kTiffSoftwareName = "VEDAL";

// The largest TIFF file opened for reading: 4 GiB, all that a classic TIFF
// can address. libtiff maps the file rather than reading it whole, so the
// memory a read takes is held by the budget below, not by this limit.
inline constexpr std::uint64_t kTiffFileLimit = std::uint64_t{4} << 30;

// The most memory the pages of one file may take when a list of them is
// read, counted from the page sizes in the file's tags before any page is
// read: 2 GiB, about 490 A4 pages at 600 dpi in black and white, or 245
// grey pages at 300 dpi, well above any real score. A small file can declare
// pages of any size (a few kilobytes of Group 4 code describe forty blank
// pages of 32767 x 32767 pixels, 5.4 GB); such a file is refused with a
// message instead of filling the memory.
inline constexpr std::uint64_t kTiffPageMemoryBudget = std::uint64_t{2} << 30;

// The memory a page of `width` x `height` pixels of `bitCount` bits (1 or 8)
// takes once read, as kTiffPageMemoryBudget counts it; each side counted up
// to kImageMaxSide.
std::uint64_t TiffPageMemory(std::int64_t width, std::int64_t height, int bitCount);

// The most pages a list is read from one file, far more than any score has.
// Counting the pages of a file reads each page's directory before
// anything else, so a file of millions of tiny pages is refused at once
// instead of being walked for minutes.
inline constexpr int kTiffPageLimit = 10000;

// Asked for each grey page read, with the page's number among the pages
// read (from 1) and its automatic threshold; returns the threshold to use
// (the one it was given when the user cancels).
using ThresholdPrompt = std::function<int(int page, int initialThreshold)>;

// Opens for reading (first page current) or for writing (truncating the
// file). Null when the file cannot be opened or is not a TIFF; reading opens
// only a regular file of 1 to kTiffFileLimit bytes.
TiffFilePtr TiffOpenRead(const char* path);
TiffFilePtr TiffOpenWrite(const char* path);
// Closes the file, writing what is pending, and frees the record; 0 or -5.
int TiffClose(TiffFilePtr file);

// Reads the current page into `record`, freeing any image it held once the
// page is read (on failure the record stays as it was): 0, -4
// for a page that is not 1-bit or 8-bit grey with one sample (palette and
// colour pages included) or is larger than kImageMaxSide, -5, -1 no memory.
// Every 1-bit record has set bit = black and every grey record 0 = black,
// whatever the page's photometric interpretation.
int LoadTiff(TiffFile* file, ImageRecord* record);
// 1 when the next page became current, 0 when there is none, -5; a file
// opened for writing gives a level-1 message and -4.
int NextTIFFImage(TiffFile* file);
// The Compression tag of the current page; 0 or -5.
int TiffGetCompression(TiffFile* file, std::uint16_t* compression);

// Writes the tags and rows of one page of a 1-bit or grey record with the
// compression tag value given; 0, -4 for another type (with a level-1
// message), -5.
int CompressTIFF(const ImageRecord* record, TiffFile* file, int compression);
// CompressTIFF, then closes the page's directory so that the next page
// starts a new one; 0 or the error.
int TiffWritePage(TiffFile* file, const ImageRecord* record, int compression);

// Every page from the current one on, as read; null when any page cannot be
// read, when there are more than kTiffPageLimit pages or they would take
// more than kTiffPageMemoryBudget (nothing large is read then), or when the
// user cancels. The read shows its progress
// with a Cancel button.
ImageListPtr TiffReadAll(TiffFile* file);
// Every page as 1-bit: grey pages thresholded at ImageAutoThreshold, or at
// what `ask` answers when it is set. Null as for TiffReadAll.
ImageListPtr TiffReadAllBinary(TiffFile* file, const ThresholdPrompt& ask);

// The DateTime tag's text for a moment: "YYYY:MM:DD HH:MM:SS".
void FormatTiffDateTime(const std::tm& when, char (&text)[20]);
