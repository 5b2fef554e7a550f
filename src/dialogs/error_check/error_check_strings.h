#pragma once
// Texts of the Error Check window (resources/strings/dialogs.tsv).

inline constexpr int IDS_ERROR_CHECK_CAPTION = 49500;
inline constexpr int IDS_ERROR_CHECK_RESUME = 49501;
inline constexpr int IDS_ERROR_CHECK_IGNORE = 49502;
inline constexpr int IDS_ERROR_CHECK_QUIT = 49503;
inline constexpr int IDS_ERROR_CHECK_MEASURE = 49504;
inline constexpr int IDS_ERROR_CHECK_VOICE = 49505;
inline constexpr int IDS_ERROR_CHECK_PART = 49506;
inline constexpr int IDS_ERROR_CHECK_SCORE_PART = 49507;
inline constexpr int IDS_ERROR_CHECK_EXCEED = 49508;
inline constexpr int IDS_ERROR_CHECK_INCOMPLETE = 49509;
inline constexpr int IDS_ERROR_CHECK_FINISHED = 49510;
// The caption of the message at the end of the check, as of the program's
// other notices.
inline constexpr int IDS_ERROR_CHECK_PROGRAM_TITLE = 12;
