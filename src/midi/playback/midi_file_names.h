#pragma once
// The file names a MIDI document makes: from its score's, for the Save As
// dialog, and for what the dialog returns. Paths may hold '/' and '\'; the
// rules about dots apply to the file name only, never to a folder's name.

#include <string>

// The name of a bound document's file or title: everything after the first
// "." of the file name becomes "mid" ("Song.old.vov" gives "Song.mid"); a
// file name without "." stays as it is.
std::string MidiNameOfScoreName(const std::string& name);

// The name Save As proposes for an untitled document: the title cut to 8
// characters and before the first of " #%;/\", then ".mid".
std::string ProposedMidiFileName(const std::string& title);

// What the file dialog shows as the file name: the name without its folder
// and without its extension (from the last ".").
std::string SaveDialogFileName(const std::string& path);

// A chosen path whose file name does not end in a MIDI file's extension
// (".mid", ".midi", ".rmi") gets ".mid" (kinds 1 and 2) or ".rmi" (kinds 3
// and 4) after it; a score's ".vov" is replaced by it, so that no score is
// written over with MIDI.
std::string WithMidiExtension(const std::string& path, int kind);

// Whether the file exists and the user may read and write it.
bool IsReadWriteFile(const std::string& path);
