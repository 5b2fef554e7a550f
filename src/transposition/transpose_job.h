#pragma once
// One transposition of a score part: by key, by half steps or between
// clefs, over a measure range, a staff-table part and a voice. The notes
// are re-spelled (transpose_pitch.h) with their ties, rests and slurs moved,
// key signatures or clefs rewritten, chord symbols renamed and stems
// turned; the progress display is stepped once per stave and its Cancel
// ends the run after the stave in hand, keeping what was done.

#include "transposition/measure_range.h"
#include "transposition/transpose_pitch.h"

#include <cstdint>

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
};

class TransposeJob
{
public:
    // Clears the failure flag.
    TransposeJob(CScore& score, const TransposeJobSettings& settings);

    // Type 0: a = target clef, b = octaves; type 1: a = target key - current
    // key, b = direction; type 2: a = half steps, b = direction.
    // `askSymbol`: ask for a chord symbol the library does not hold. 1;
    // Failed() tells whether a key needed more than seven flats.
    int Run(int a, int b, bool askSymbol);
    bool Failed() const { return m_bFailed; }
    // Whether the progress display's Cancel ended the run early.
    bool Cancelled() const { return m_bCancelled; }
    // The enharmonic choice of the Transpose settings the run read. No rule
    // of the engine uses it yet.
    bool Enharmonic() const { return m_bEnharmonic; }

private:
    void startStave();
    void recompute();
    bool staveWanted();
    // The vertical move of rests, symbols and slurs of this stave.
    int verticalShift(int space) const;
    void transposeStave(CMeasureRange& range, bool askSymbol);
    void moveTiesOf(int note, int dy, bool below);
    void rewriteKeys(CMeasureRange range);
    void rewriteClefs(CMeasureRange range);
    void adjustStems(CMeasureRange range);

    CScore& m_Score;
    TransposeJobSettings m_Settings;
    int m_nA = 0;
    int m_nB = 0;
    TransposeContext m_Source;
    TransposeContext m_Target;
    bool m_bFailed = false;
    bool m_bCancelled = false;
    bool m_bEnharmonic = false;
};
