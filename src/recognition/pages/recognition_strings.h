#pragma once
// String ids of the page recognition (resources/strings/recognition.tsv).

inline constexpr int IDS_REC_ERROR_CAPTION = 47500;     // "ERROR"
inline constexpr int IDS_REC_NOT_ENOUGH_MEMORY = 47501; // a run set cannot grow
inline constexpr int IDS_REC_PAGE_SIZE = 47502;         // a page too large for run records
