#pragma once
// The staff groups of a system as a "grup" list: a "stfg" for every brace
// group (type 3) and every grand-staff group (type 2), from the group words
// of the system's staff table, in staff order.
//
//   bit 0x020  first staff of a brace group     bit 0x040  its last staff
//   bit 0x200  first staff of a grand staff     bit 0x400  its last staff
//
// A group of one staff has both bits: first = last.

#include <cstdint>
#include <span>

class CNiffForm;
class CNiffListChunk;

// Brace or grand-staff codes in a group word: without any, a system has no
// "grup" list.
inline constexpr std::uint16_t kNiffGroupCodes = 0x770;

// Adds the "grup" list to `system` when some word holds a group code. False
// when a chunk could not be made (the form's error flag is set).
bool WriteStaffGroups(CNiffForm& form, CNiffListChunk* system,
                      std::span<const std::uint16_t> groupWords);
