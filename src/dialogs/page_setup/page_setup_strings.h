/*
 * Numbers the captions, labels and choices of the Page Setup dialog, without a gap or a repeat
 * from 49440 to 49463.
 */
#pragma once
// Texts of the Page Setup dialog (resources/strings/dialogs.tsv).

inline constexpr int IDS_PAGE_SETUP_CAPTION = 49440;
// The margins go clockwise here: top, right, bottom, left. The page format's words go top, bottom,
// left, right (8 to 11), so no fixed offset leads from a word to its label: top is word 8 and
// 49441, but bottom is word 9 and 49443.
inline constexpr int IDS_PAGE_SETUP_TOP = 49441;
inline constexpr int IDS_PAGE_SETUP_RIGHT = 49442;
inline constexpr int IDS_PAGE_SETUP_BOTTOM = 49443;
inline constexpr int IDS_PAGE_SETUP_LEFT = 49444;
inline constexpr int IDS_PAGE_SETUP_WIDTH = 49445;
inline constexpr int IDS_PAGE_SETUP_HEIGHT = 49446;
inline constexpr int IDS_PAGE_SETUP_TYPE = 49447;
inline constexpr int IDS_PAGE_SETUP_ORIENTATION = 49448;
inline constexpr int IDS_PAGE_SETUP_INDENT = 49449;
inline constexpr int IDS_PAGE_SETUP_SCOPE = 49450;
inline constexpr int IDS_PAGE_SETUP_PORTRAIT = 49451;
inline constexpr int IDS_PAGE_SETUP_LANDSCAPE = 49452;
inline constexpr int IDS_PAGE_SETUP_NO_CHANGE = 49453;
inline constexpr int IDS_PAGE_SETUP_N_INCHES = 49454;
inline constexpr int IDS_PAGE_SETUP_SCORE = 49455;
inline constexpr int IDS_PAGE_SETUP_PART = 49456;
inline constexpr int IDS_PAGE_SETUP_PAGE = 49457;
inline constexpr int IDS_PAGE_SETUP_PRINT_BLACK = 49458;
inline constexpr int IDS_PAGE_SETUP_BACK = 49459;
inline constexpr int IDS_PAGE_SETUP_FORWARD = 49460;
inline constexpr int IDS_PAGE_SETUP_RESTORE = 49461;
inline constexpr int IDS_PAGE_SETUP_INCHES = 49462;
inline constexpr int IDS_PAGE_SETUP_MARGINS = 49463;
