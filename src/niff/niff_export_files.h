#pragma once
// The files of one NIFF export: one per score part (the chosen name when the
// score has one, else the numbered names of MakeScorePartFileName), or one
// "FFIN" file for all score parts. Each file is built whole in memory and
// replaces its target only once complete; the export stops at the first
// failure, leaving the files written before it and every older file in
// place, and says once which file failed and why.

#include <functional>
#include <string>

// Results as the document's save takes them.
inline constexpr int kNiffExportDone = 0;
inline constexpr int kNiffExportNotBuilt = 1;   // a file's content could not be made
inline constexpr int kNiffExportNotWritten = 2; // a file could not be written

// "The NIFF file %1 could not be written." (the reason below it).
inline constexpr int IDS_NIFF_NOT_WRITTEN = 63052;

class CNiffForm;

// Fills the form of one file: score part `scorePart`, or -1 for all in one
// file. False when something of the score could not be converted.
using NiffFileBuilder = std::function<bool(CNiffForm& form, int scorePart)>;

int WriteNiffFiles(const std::string& path, int scoreParts, bool singleFile,
                   const NiffFileBuilder& build);
