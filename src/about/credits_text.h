#pragma once
// The credits pages are kept scrambled in the string table, so that their
// text does not stand in the program file as it reads: every character
// above 31 is combined with one key byte by exclusive or, and line breaks
// (0..31) stay. The key is below 32, so a scrambled character stays above
// 31 and the same call unscrambles it.

#include <string>
#include <string_view>

// Scrambles or unscrambles `text`.
std::string ScrambleCreditsText(std::string_view text);

// The stored form of a page as it is shown: scrambled, then written as the
// string table writes a text (a backslash doubled, a carriage return as \r,
// a line feed as \n).
std::string CreditsStoredForm(std::string_view shown);

// Page `page` (0..4) as it is shown.
std::string CreditsPage(int page);
