#pragma once
// The instrument template file "instemp.def": the templates new scores start
// from. A text file of Windows-1252 lines; lines end in CR LF when written,
// and either CR LF or LF is read.
//
// First line: the template count, the instrument-name set and the drum-name
// set, "%d, %d, %d,". Then one line per template i = 0 .. count - 1:
//
//   "        %3d, %s, %s, %3d, %3d, 0, %3d, \"\\000\", \"\\000\", 0,"
//
// from the index, the name field, the abbreviation field, the program, the
// transposition and the colour as a decimal number. A name field is a double
// quote, the name cut to 25 characters, a backslash and a zero, one dot for
// each character the name is shorter than 25, and a double quote; an
// abbreviation field the same with 11. The percussion flag is not kept; the
// literal fields after the colour are ignored when read.

#include "store/score_tree.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The largest instrument template file read: 256 templates of about a
// hundred bytes each make some 26 KB.
inline constexpr std::uint64_t kInstrumentTemplateFileLimit = 1024 * 1024;

// Reads the user's copy of the file, or the shipped one when the user has
// none, into `table`. True on success. False, with the table untouched, when
// neither can be read or the count is not positive; false, with the
// templates read so far stored, when a line is missing, its index is out of
// sequence or a 257th template would be needed. The templates it reads keep
// their entries' own index and percussion flag; new entries are made as
// AddInstrumentTemplate makes them. A table holding more templates than the
// file is cut to the file's count. A copy that is there but is not a
// regular file of at most kInstrumentTemplateFileLimit bytes, or cannot be
// read, is named in a message with the reason; a user's copy like that does
// not give way to the shipped one.
bool ReadInstrumentTemplateFile(InstrumentTemplateTable& table);

// Writes `table` over the user's copy of the file, creating its folder when
// needed. The text goes to a temporary file beside it first and is renamed
// into place, so a failure leaves the old file as it was; the failure is
// reported in a message box and false returned.
bool WriteInstrumentTemplateFile(const InstrumentTemplateTable& table);

// Fills `table` from the file, or from the built-in templates when it cannot
// be read. 0 for a null table, else 1.
int LoadInstrumentTemplates(InstrumentTemplateTable* table);

// The same reading and writing on a file named by the caller.
bool ReadInstrumentTemplateFile(InstrumentTemplateTable& table, const std::filesystem::path& path);
bool WriteInstrumentTemplateFile(const InstrumentTemplateTable& table,
                                 const std::filesystem::path& path);

// The file's text, and reading one.
std::string FormatInstrumentTemplateText(const InstrumentTemplateTable& table);
bool ParseInstrumentTemplateText(InstrumentTemplateTable& table, std::string_view text);
