/*
 * Numbers the texts that CTempoDlg loads by id when it is built: its caption, labels, base note
 * names and check box.
 */
#pragma once
// Texts of the Tempo dialog (resources/strings/dialogs.tsv).

inline constexpr int IDS_TEMPO_CAPTION = 49470;
inline constexpr int IDS_TEMPO_VALUE = 49471;
inline constexpr int IDS_TEMPO_BASE_NOTE = 49472;
inline constexpr int IDS_TEMPO_EIGHTH = 49473;
inline constexpr int IDS_TEMPO_QUARTER = 49474;
inline constexpr int IDS_TEMPO_DOTTED_QUARTER = 49475;
inline constexpr int IDS_TEMPO_HALF = 49476;
inline constexpr int IDS_TEMPO_VISIBILITY = 49477;
