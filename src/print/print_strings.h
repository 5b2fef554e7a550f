/*
 * Numbers the texts that the print dialogs, the status window and the failure messages load by id.
 */
#pragma once
// Texts of printing and Save as PDF (resources/strings/print.tsv).

inline constexpr int IDS_PRINT_CAPTION = 49300;
inline constexpr int IDS_PRINT_CURRENT_PART = 49301;
inline constexpr int IDS_PRINT_ALL_PARTS = 49302;
inline constexpr int IDS_SAVE_AS_PDF = 49303;
inline constexpr int IDS_PDF_FILTER = 49304;
inline constexpr int IDS_PDF_NOT_WRITTEN = 49305;
inline constexpr int IDS_PRINTING = 49306;
// Must contain %u, which the status window replaces with the page number; without it the window
// would show no number.
inline constexpr int IDS_PRINT_PAGE = 49307;
inline constexpr int IDS_PRINT_DRIVER_CAPTION = 49308;
inline constexpr int IDS_PRINT_DRIVER_QUESTION = 49309;
inline constexpr int IDS_PRINT_DRIVER_OWN = 49310;
inline constexpr int IDS_PRINT_DRIVER_SYSTEM = 49311;
inline constexpr int IDS_PRINT_DRIVER_DONT_SHOW = 49312;
inline constexpr int IDS_PRINT_JOB_FAILED = 61702;
