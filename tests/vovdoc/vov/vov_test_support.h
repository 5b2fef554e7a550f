#pragma once
// Scores for the score-file tests: a written sample with a record of every
// kind, and documents to read files into.

#include "support/score_fixture.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstdint>
#include <string>
#include <vector>

// A score of the shape whose first stave holds a record of every kind (its
// body filled with a pattern), a text in style 2 with its string in the
// stave's text table, and whose score-wide tables are filled.
struct SampleScore : TestScore {
    explicit SampleScore(ScoreShape shape = {}, int recordsPerStave = 0);
    CScore score{header, context};
};

// Adds a record of row `type` before the stave-end record of the stave
// selected in `cursor`, its body filled from `seed`; returns its offset.
int AddPatternedRecord(ScoreContext* context, int cursor, int type, int seed);

// The bytes the writer makes of the score.
std::vector<std::uint8_t> WriteToBytes(CScore& score, const CDrumPatternList* drums = nullptr);

// A document with a new empty score that files are read into.
struct ReadTarget {
    ReadTarget() { doc.CreateScore(); }
    VovError Read(std::vector<std::uint8_t> bytes)
    {
        CVovFile file(std::move(bytes));
        return ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack);
    }
    CEMFDoc doc;
};

// A folder of its own under the build's temporary folder, removed with it.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string path;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
