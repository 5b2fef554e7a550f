#pragma once
// The names of programs and drum keys, by name set. Twelve sets: 0..5 name
// instruments (0 General Midi, 1 MT32, 2 Roland GS, 3 Yamaha XG, 4 Numeric,
// 5 Custom) and 6..11 drum kits (6 No Drums, 7 General Midi Drums, 8 Roland
// GS Drums, 9 Yamaha XG Drums, 10 Numeric, 11 Custom). Every set names both
// halves: the drum sets 6..10 name programs as General Midi does, and the
// instrument sets name no drum key. The string-table sets read the program
// and key texts from the string table; the "Custom" sets read the user's
// names (custom_instrument_names.h).
//
// Names are single-byte Windows-1252 texts (the custom names are as their
// file holds them). UI thread only: the custom names change there.

#include <string>

inline constexpr int kNameSetCount = 12;
inline constexpr int kCustomInstrumentSet = 5;
inline constexpr int kFirstDrumSet = 6;
inline constexpr int kCustomDrumSet = 11;

// The name of set `set` (string 20756 + set); empty for a set beyond 0..11.
std::string LoadSetName(int set);

// The name of `program` in instrument set `set`, copied into `buffer` of
// `size` bytes (cut to fit, terminated when size > 0); the length copied.
// Set 5 gives the custom name; a set that names the program gives its text;
// otherwise the program + 1 as a decimal number.
int LoadInstrumentName(int program, char* buffer, int size, int set);
// The name of drum `key` in drum set `set`: set 11 the custom drum name, a
// set that names the key its text, otherwise empty or, for the "Numeric"
// set, the key + 1.
int LoadDrumName(int key, char* buffer, int size, int set);

// The same names as strings.
std::string InstrumentName(int program, int set);
std::string DrumName(int key, int set);
