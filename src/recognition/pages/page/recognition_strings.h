#pragma once
// String ids of the page recognition (resources/strings/recognition.tsv).

inline constexpr int IDS_REC_ERROR_CAPTION = 47500;     // "ERROR"
inline constexpr int IDS_REC_NOT_ENOUGH_MEMORY = 47501; // a run set cannot grow
inline constexpr int IDS_REC_PAGE_SIZE = 47502;         // a page too large for run records
inline constexpr int IDS_REC_MEMORY = 47503;            // "Memory"
inline constexpr int IDS_REC_MESSAGE_CAPTION = 47504;   // "MESSAGE"
inline constexpr int IDS_REC_WARNING_CAPTION = 47505;   // "WARNING"
inline constexpr int IDS_REC_LONG_RUNS_MEMORY = 47506;  // the long runs or a projection buffer
inline constexpr int IDS_REC_TOO_MANY_STAVES = 47507;   // more staves than the table holds
inline constexpr int IDS_REC_SYSTEMS_MEMORY = 47508;    // system detection's buffer
inline constexpr int IDS_REC_REACH_ENDS_CAPTION = 47509; // the work block, at the staff ends
inline constexpr int IDS_REC_IMPROVE_ENDS_CAPTION = 47510;
inline constexpr int IDS_REC_BARLINES_MEMORY = 47530;   // barline detection's count buffer
inline constexpr int IDS_REC_RLE_MEMORY = 47531;        // a run set cannot be allocated
inline constexpr int IDS_REC_PAGE_FAILED = 47532;       // "Recognition failed for this page"
inline constexpr int IDS_REC_RESOLUTION_TOO_HIGH = 47533; // a resolution past 16 bits
inline constexpr int IDS_REC_SIGNS_MEMORY = 47534;      // the sign recognition's signature table
inline constexpr int IDS_REC_CHORDS_MEMORY = 47535;     // the sign recognition's work lists
