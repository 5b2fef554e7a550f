#pragma once
// Score files for the application's tests and benchmark, written by the
// program's own score writer: one score part of `pages` pages, each with two
// systems of two staves holding a few records.

#include <string>

class CEMFDoc;

// Writes the score to `path`; false when it cannot be written.
bool WriteTestScore(const std::string& path, int pages);
// The same score of one page whose staves each also hold four guitar chord
// symbols above them (C, G, F with a barre, Am), label and diagram.
bool WriteChordSymbolScore(const std::string& path);
// Reads the score file at `path` into `doc`; false when it cannot.
bool ReadTestScore(const std::string& path, CEMFDoc& doc);
