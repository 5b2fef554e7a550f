#pragma once
// The bodies of the object records of a stave on the file: per kind, the
// fields in file order with their widths and the versions that hold them.
// Internal to the score file reader and writer.

#include "vovdoc/vov_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CFileFields;

// Reads the body of a record of row `type` (a row of g_VovObjTypes) in the
// form of `version` into `record`, which holds the kind's size in zeroed
// bytes behind its header, and fills what older files lack. `oldPedalPart`
// selects the form of pedal end parts stored under their former tag.
void ReadObjectFields(CFileFields& in, std::uint8_t* record, int type, int version,
                      bool oldPedalPart);
// What ReadObjectFieldsAhead gives for a body the bytes ahead leave
// incomplete: no body takes that many bytes.
inline constexpr std::size_t kFieldsIncomplete = SIZE_MAX;
// The same from `ahead`, bytes of the file from its position on: the bytes
// the body takes there, or kFieldsIncomplete when they leave it incomplete
// (the file ends in it, or a string in it is one ReadStringField refuses).
// The record is then not to be trusted: its body is zeroed again and read
// from the file at the same position, which writes it whole or fails there.
// A plain count rather than an optional one: it comes back in a register,
// where an optional built on the stack stalls the reader at every record.
std::size_t ReadObjectFieldsAhead(std::span<const std::uint8_t> ahead, std::uint8_t* record,
                                  int type, int version, bool oldPedalPart);

// Writes the body of a record of row `type` in the current form.
void WriteObjectFields(CVovFile& file, const std::uint8_t* record, int type);

// Files before 266 kept only the end points of tie and slur curves, at 30/32
// and 34/36; this puts start, inner points and end in their current places.
void ConvertOldCurve(std::uint8_t* record, int type);

// Whether a record of row `type` carries a group id that later ids must not
// reuse.
bool CarriesGroupId(int type);

// Reads a string field: a 16-bit length counting the terminating zero, then
// the bytes, into a field of `capacity` bytes. A stored length beyond the
// capacity, or a string that would be left unterminated, is a corrupted file.
void ReadStringField(CVovFile& file, char* field, int capacity, const char* what);
// Writes a string field of `capacity` bytes; the string ends at its first
// zero or at the capacity minus one.
void WriteStringField(CVovFile& file, const char* field, int capacity);
