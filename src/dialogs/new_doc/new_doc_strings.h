/*
 * Gives the New Document dialog's texts their string ids, with separate captions and type labels
 * for a new score and for a part. Ids 49480 to 49498 run without a gap, one to a text.
 */
#pragma once
// Texts of the New Document dialog (resources/strings/dialogs.tsv; 38 and
// the range message are shared).

inline constexpr int IDS_NEW_DOC_CAPTION = 49480;
inline constexpr int IDS_NEW_PART_CAPTION = 49481;
inline constexpr int IDS_NEW_DOC_STAVES = 49482;
inline constexpr int IDS_NEW_DOC_SYSTEMS = 49483;
inline constexpr int IDS_NEW_DOC_STAFF_SPACING = 49484;
inline constexpr int IDS_NEW_DOC_SYSTEM_SPACING = 49485;
inline constexpr int IDS_NEW_DOC_LINE_SPACING = 49486;
inline constexpr int IDS_NEW_DOC_TITLE = 49487;
inline constexpr int IDS_NEW_DOC_COMPOSER = 49488;
inline constexpr int IDS_NEW_DOC_TYPE_IN_SCORE = 49489;
inline constexpr int IDS_NEW_DOC_TYPE_IN_PART = 49490;
inline constexpr int IDS_NEW_DOC_AUTO_CLEFS = 49491;
inline constexpr int IDS_NEW_DOC_PART_NAME = 49492;
inline constexpr int IDS_NEW_DOC_SHOW_TITLE = 49493;
inline constexpr int IDS_NEW_DOC_SHOW_COMPOSER = 49494;
inline constexpr int IDS_NEW_DOC_SHOW_PART_NAME = 49495;
inline constexpr int IDS_NEW_DOC_PAGE_SETUP = 49496;
inline constexpr int IDS_NEW_DOC_TEMPO = 49497;
inline constexpr int IDS_NEW_DOC_SHOW = 49498;
// This id and the next lie outside the dialog's own run, so a new wording for either also shows
// wherever else it is used.
inline constexpr int IDS_NEW_DOC_PAGE_TOO_SMALL = 38;
inline constexpr int IDS_NEW_DOC_INTEGER_RANGE = 49107;
