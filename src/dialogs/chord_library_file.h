#pragma once
// The default chord library: the user's copy in the config folder, read
// first and the only one written, and the copy shipped in the data folder;
// the built-in chords when neither can be read. Also reading another
// library file for Import, which never harms the library in use.

#include "dialogs/chord_library.h"

#include "dialogs/template_file_paths.h"

#include <filesystem>

// $XDG_CONFIG_HOME/Tervala/ORVANTA.GCL (by default under ~/.config; empty
// when the user has no config folder) and ORVANTA.GCL in the program's data
// folder.
using ChordLibraryLocations = TemplateFileLocations;

ChordLibraryLocations DefaultChordLibraryLocations();

// Fills `library` from the user's copy, else the shipped one, else the
// built-in chords. A copy that is there but damaged is named in a message
// and left alone; a foreign or newer one gives message 161. Missing built-in
// chords as well give message 160 and an empty list. The number of chords.
int LoadDefaultChords(ChordLibrary& library);
// Writes `library` over the user's copy (its folder made when needed); a
// failure is shown in a message and leaves the old file whole.
bool SaveDefaultChords(const ChordLibrary& library);

// Reads `path` into `library` through a scratch list: on success the
// library takes its chords; a damaged file is named in a message with the
// fault and a foreign or newer one gives message 161 and the built-in
// chords. False when the library kept its chords.
bool ImportChordFile(ChordLibrary& library, const std::filesystem::path& path);
// Export: writes `library` to `path`, reporting a failure in a message.
bool ExportChordFile(const ChordLibrary& library, const std::filesystem::path& path);
