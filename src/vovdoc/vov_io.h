#pragma once
// Reading and writing whole score files from and to memory. CScore::ReadVov
// and CScore::WriteVov put these over files; the fuzz target and the tests
// use them directly.
//
// Reading shows its messages itself (wrong format, wrong version, corrupted
// or truncated file, the question about an unknown record) and leaves the
// score as far as it was read; the caller discards a score that failed.

#include "vovdoc/vov_file.h"

class CScore;
class CDrumPatternList;

// Fills a score whose version holds no score parts yet. `drums` receives the
// automatic drum track (null: the file's is read and dropped).
VovError ReadVovFile(CScore& score, CVovFile& file, CDrumPatternList* drums);

// Whether writing shows the progress display: a save the user asks for
// does (and may be cancelled there); a backup goes on behind the user's
// work, taking neither the keyboard nor the display of an operation that
// runs.
enum class VovWriteProgress { Shown, Hidden };

// Writes the score in the current form; `drums` may be null (no patterns).
VovError WriteVovFile(CScore& score, CVovFile& file, const CDrumPatternList* drums,
                      VovWriteProgress progress = VovWriteProgress::Shown);

// The string id of the message a failed read shows; 0 for none.
int VovErrorMessageId(VovError error);
