#pragma once
// Save as PDF without windows: the pages of a range written into a PDF file
// by the print run, the fonts embedded, the file put in place only when
// every page is done.

#include <string>

class CScore;
class CScoreRenderer;
struct PrintRange;

// False with the reason in `error` when the file cannot be written; the
// old file, if any, is then as it was and nothing is left beside it.
bool SaveScorePdf(CScore& score, CScoreRenderer& staves, const PrintRange& range,
                  const std::string& path, std::string* error);
