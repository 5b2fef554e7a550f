#pragma once
// Texts of the Score Header and Arrange Systems dialogs
// (resources/strings/dialogs.tsv; the range message is shared).

inline constexpr int IDS_SCORE_HEADER_CAPTION = 49760;
inline constexpr int IDS_SCORE_HEADER_TITLE = 49761;
inline constexpr int IDS_SCORE_HEADER_COMPOSER = 49762;
inline constexpr int IDS_SCORE_HEADER_PART_NAME_LABEL = 49763;
inline constexpr int IDS_SCORE_HEADER_PART_NAME = 49764;
inline constexpr int IDS_SCORE_HEADER_SET_FONT = 49765;
inline constexpr int IDS_ARRANGE_SYSTEMS_CAPTION = 49766;
inline constexpr int IDS_ARRANGE_FIXED_SPACING = 49767;
inline constexpr int IDS_ARRANGE_SYSTEMS_PER_PAGE = 49768;
inline constexpr int IDS_SCORE_LAYOUT_INTEGER_RANGE = 49107;
inline constexpr int IDS_SCORE_LAYOUT_PROGRAM_TITLE = 12;
