#pragma once
// The three kinds of documents, as bits: a template's bit is its position in
// the application's template list, and masks of them select templates.

#include <string>
#include <string_view>

inline constexpr int kDocKindScore = 1; // VOV score documents
inline constexpr int kDocKindMidi = 2;  // MIDI documents
inline constexpr int kDocKindImage = 4; // page images
inline constexpr int kDocKindAll = kDocKindScore | kDocKindMidi | kDocKindImage;

// The extension of a path as the document templates read it: the text after
// the last "." of the whole path, taken only when that "." is not its first
// character; empty otherwise. A dot in a folder name counts too: the file
// "score" in the folder "v1.2" has the extension "2/score".
std::string ExtensionOfPath(std::string_view path);

// The kind that opens a path: "vov" a score, "rmi", "mid" and "midi" MIDI,
// compared without regard to case; any other extension, and none, an image.
int DocKindOfPath(std::string_view path);

// The kind that opens the file at `path`: the kind its first bytes declare
// (a Standard MIDI File's "MThd", a RIFF MIDI file's "RIFF" with "RMID", a
// score's "VOV " or "EMNF"), so that a file is opened for what it holds
// whatever its name; otherwise, and when it cannot be read, DocKindOfPath.
int DocKindOfFile(const std::string& path);
