#pragma once
// Texts in score records and files are single-byte Windows-1252; the user
// interface works in UTF-8. These convert at that boundary.

#include <string>
#include <string_view>

// Every byte has a meaning; the five unassigned ones become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);
// Characters Windows-1252 lacks (and malformed UTF-8) become '?'.
std::string Utf8ToCp1252(std::string_view text);
