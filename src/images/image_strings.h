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
