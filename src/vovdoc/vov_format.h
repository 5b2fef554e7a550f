#pragma once
// What the score file reader and writer share: the versions, and the
// document defaults that fill fields older files lack.

// The dynamics and tempo-word tables the reader fills old records from.
#include "platform/vov_document_tables.h"

#include <cstdint>

inline constexpr std::uint16_t kVovWriteVersion = 299;

// Versions the reader takes: 264..265, 271..276 and 281..299. The gaps are
// formats that were never released.
bool IsAcceptedVovVersion(int version);

// D[n] and DW[n] (little-endian) of the program's score-document options
// (g_VovDocBlock, platform/vov_document_block.h), whose values older files take
// for fields they lack.
std::uint8_t VovDefaultByte(int position);
std::uint16_t VovDefaultWord(int position);
