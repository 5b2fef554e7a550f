#pragma once
// The ids of the texts of the About box, the splash window, the credits and
// the About Help dialog (resources/strings/about.tsv).

// The counters panel: version, registry version, run counter, running time
// as h:mm:ss, recognitions, MIDI conversions, compilation date.
inline constexpr int IDS_USAGE_COUNTERS = 24;
// The five credits pages, stored scrambled (credits_text.h).
inline constexpr int IDS_CREDITS_FIRST_PAGE = 240;
inline constexpr int kCreditsPages = 5;
// The credits dialog's captions: pages 0 and 1, 2 and 3, and 4.
inline constexpr int IDS_CREDITS_PUBLISHER = 245;
inline constexpr int IDS_CREDITS_DEVELOPERS = 246;
inline constexpr int IDS_CREDITS_MUSIC = 247;
inline constexpr int IDS_CREDITS_NEXT = 248;
// "OK", the last page's button.
inline constexpr int IDS_BUTTON_OK = 24604;

inline constexpr int IDS_ABOUT_CAPTION = 64200;
inline constexpr int IDS_ABOUT_VERSION_LABEL = 64201;
inline constexpr int IDS_ABOUT_VERSION = 64202;
inline constexpr int IDS_ABOUT_RIGHTS = 64203;
inline constexpr int IDS_ABOUT_ADDRESS = 64204;
inline constexpr int IDS_ABOUT_LINK = 64205;
inline constexpr int IDS_ABOUT_MAIL = 64206;
inline constexpr int IDS_ABOUT_HELP_CAPTION = 64207;
// Its five paragraphs and three addresses.
inline constexpr int IDS_ABOUT_HELP_FIRST_PARAGRAPH = 64208;
inline constexpr int kAboutHelpParagraphs = 5;
inline constexpr int IDS_ABOUT_HELP_FIRST_ADDRESS = 64213;
inline constexpr int kAboutHelpAddresses = 3;
inline constexpr int IDS_SPLASH_CAPTION = 64216;
