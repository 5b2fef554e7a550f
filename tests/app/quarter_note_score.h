#pragma once
// A score for the window tests that play or save notes: a new document's
// score whose first staff holds measures of four quarter notes on its
// middle line, written by the program's own score writer.

#include <functional>
#include <string>

// Writes the score to `path`: `measures` measures, the notes `step` page
// units apart from x 600 on, each measure closed by a barline; note n
// (from 0) takes `velocity`(n) when given. Returns `path`.
std::string WriteQuarterNoteScore(const std::string& path, int measures, int step,
                                  const std::function<int(int note)>& velocity = {});
