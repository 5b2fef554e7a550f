/*
 * Names the numbers under which the image code's messages are looked up, as compile-time integers
 * that sources can share without a second definition. The ids run in groups with gaps between some
 * of them, and two error-text ids lie far outside the 47000 range. A number ties the code to its
 * entry in the string table, so the two have to change together.
 */
#pragma once
// String ids of the image library's messages (resources/strings/images.tsv).

inline constexpr int IDS_IMAGE_ERROR_CAPTION = 47000;
inline constexpr int IDS_IMAGE_NO_MEMORY_READ = 47001;
inline constexpr int IDS_IMAGE_NO_MEMORY_WRITE = 47002;
inline constexpr int IDS_IMAGE_CANNOT_OPEN = 47003;
inline constexpr int IDS_IMAGE_FILE_TOO_LARGE = 47004;
inline constexpr int IDS_IMAGE_FILE_EMPTY = 47005;
inline constexpr int IDS_IMAGE_PAGES_TOO_LARGE = 47006;
inline constexpr int IDS_IMAGE_TOO_MANY_PAGES = 47007;
// Starts a new group; 47008 and 47009 stay unassigned in this header.
inline constexpr int IDS_IMAGE_TIFF_UNREADABLE = 47010;
inline constexpr int IDS_IMAGE_PAGE_KIND = 47011;
inline constexpr int IDS_IMAGE_PAGE_TOO_LARGE = 47012;
inline constexpr int IDS_IMAGE_NOT_WRITTEN = 47013;
inline constexpr int IDS_IMAGE_PAGE_NOT_WRITABLE = 47014;
inline constexpr int IDS_IMAGE_NOTHING_TO_WRITE = 47015;
inline constexpr int IDS_IMAGE_UNKNOWN_FORMAT = 47016;
inline constexpr int IDS_BMP_SIZE_MISMATCH = 47020;
inline constexpr int IDS_BMP_HEADERS_OUTSIDE = 47021;
inline constexpr int IDS_BMP_ROWS_OUTSIDE = 47022;
inline constexpr int IDS_BMP_BIT_COUNT = 47023;
inline constexpr int IDS_BMP_COMPRESSED = 47024;
inline constexpr int IDS_BMP_NOT_BINARY = 47025;
inline constexpr int IDS_BMP_BAD_SIZE = 47026;
inline constexpr int IDS_PROGRESS_READING_PAGES = 47030;

// The error-text table's prefix of a known code, and the text of any other.
inline constexpr int IDS_ERROR_PREFIX = 24636;
// Follows the prefix's number directly. A check for ids from 47000 up would miss both.
inline constexpr int IDS_ERROR_UNDEFINED = 24637;

// PDF to TIFF conversion.
inline constexpr int IDS_PDF_CONVERSION_FAILED = 47040;
inline constexpr int IDS_PDF_CONVERSION_CAPTION = 47041;
inline constexpr int IDS_PDF_CONVERTING = 47042;
inline constexpr int IDS_PDF_SAVED_AS = 47043;
inline constexpr int IDS_PDF_PLEASE_WAIT = 47044;
inline constexpr int IDS_PDF_FILE_EXISTS = 47045;
inline constexpr int IDS_PDF_PREVIOUSLY_CONVERTED = 47046;
inline constexpr int IDS_PDF_CONVERT_AGAIN = 47047;
inline constexpr int IDS_PDF_USE_EXISTING = 47048;
// The last number before the next group begins at 47050, so another id for the conversion cannot
// simply continue the run.
inline constexpr int IDS_PDF_PROGRESS = 47049;

// The Error Report dialog.
inline constexpr int IDS_ERROR_REPORT_CAPTION = 47050;
inline constexpr int IDS_ERROR_REPORT_CLOSE = 47051;
inline constexpr int IDS_ERROR_REPORT_STACK = 47052;
inline constexpr int IDS_ERROR_REPORT_SAVE = 47053;
inline constexpr int IDS_ERROR_REPORT_COPY = 47054;
inline constexpr int IDS_ERROR_REPORT_CLEAR = 47055;
