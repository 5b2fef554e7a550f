#pragma once
// The program's texts by numeric id, as the string table resource holds them.
//
// Texts are UTF-8 here; in the table \n, \r, \t and \\ stand for a line
// feed, a carriage return, a tab and a backslash. Placeholders "%1" .. "%9"
// are filled by FormatString.
// A "%" not followed by a digit 1..9 stands for itself.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace platform
{

// The text of `id`; an empty view when the table has no such id.
std::string_view LoadString(int id);

// Whether the table holds `id`.
bool HasString(int id);

// The text of `id` with each "%N" replaced by args[N - 1]; a placeholder
// without an argument is left as it stands.
std::string FormatString(int id, std::initializer_list<std::string_view> args = {});

// The same replacement on a text that did not come from the table.
std::string FormatText(std::string_view text, std::span<const std::string_view> args);

} // namespace platform
