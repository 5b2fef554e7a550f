#pragma once
// One transposition of a score part: by key, by half steps or between
// clefs, over a measure range, a staff-table part and a voice. The notes
// are re-spelled (transpose_pitch.h), key signatures rewritten and chord
// symbols moved; the progress display is stepped once per stave and its
// Cancel ends the run after the stave in hand.

#include "transposition/transpose_pitch.h"

class CScore;

// The parts a job may name besides a staff-table part number.
inline constexpr int kAllParts = -1;
inline constexpr int kSelectedStaves = -2;
inline constexpr int kAllVoices = -1;

struct TransposeJobSettings {
    int nScorePart = 0;
    int nFirstMeasure = -1; // -1 with the last: the whole score part
    int nLastMeasure = -1;
    int nCurrentKey = 0;
    int nTargetKey = 0;
    int nPart = kAllParts;
    int nVoice = kAllVoices;
    bool bAdjustStems = false;
    bool bTransposeSymbols = false;
    int nType = kTransposeKey;
    int nStrategy = kKeepLineOrSpace;
    int nCurrentClef = 1;
    bool bMoveRests = false;
    // The enharmonic choice of the Transpose settings: read and kept, with
    // no rule that uses it yet.
    int nEnharmonic = 0;
};

class TransposeJob
{
public:
    TransposeJob(CScore& score, const TransposeJobSettings& settings);

    // Type 0: a = target clef, b = octaves; type 1: a = target key - current
    // key, b = direction; type 2: a = half steps, b = direction. `askSymbol`:
    // ask for a chord symbol the library does not hold. 1; Failed() tells
    // whether a key needed more than seven flats.
    int Run(int a, int b, bool askSymbol);
    bool Failed() const { return m_bFailed; }
    // Whether the progress display's Cancel ended the run early.
    bool Cancelled() const { return m_bCancelled; }

private:
    void resetContexts(int a, int b);
    void recompute(int a, int b);
    bool staveWanted();
    // Transposes the notes and symbols of the stave in cursor 0; keys are
    // gathered for rewriting.
    void transposeStave(int a, int b, bool& inRange);
    void rewriteKeys(int a);
    bool inMeasureRange(int measure) const;

    CScore& m_Score;
    TransposeJobSettings m_Settings;
    TransposeContext m_Source;
    TransposeContext m_Target;
    bool m_bFailed = false;
    bool m_bCancelled = false;
};
