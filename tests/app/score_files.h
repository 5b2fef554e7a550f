#pragma once
// Score files for the application's tests and benchmark, written by the
// program's own score writer: one score part of `pages` pages, each with two
// systems of two staves holding a few records.

#include <string>

// Writes the score to `path`; false when it cannot be written.
bool WriteTestScore(const std::string& path, int pages);
