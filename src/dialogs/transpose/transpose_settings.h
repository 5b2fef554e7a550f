#pragma once
// The Transpose command's choices and their persistent form, the "Transp"
// settings block (app/settings_blocks.h):
//
//   offset  width  content
//   0       u16    flags: bit 0 enharmonic, 1 adjust stems, 2 transpose
//                  symbols, 3 ask for a new chord symbol, 4 move rests;
//                  bit 15: never stored, the defaults apply
//   2       i8     type (TransposeType)
//   3       i8     direction (TransposeDirection)
//   4       i8     half steps, -12..12
//   5       i8     octaves, -2..2
//   6       i8     strategy (SpellingStrategy)
//   7       -      reserved
//
// The engine reads the enharmonic choice from the block, so the command
// writes the block back before it runs.

#include "transposition/transpose_pitch.h"

struct TranspBlock;

inline constexpr int kMostHalfSteps = 12;
inline constexpr int kMostOctaves = 2;

class CTransposeSettings
{
public:
    // The choices of a fresh install: by key, to the closest position,
    // accidentals linked to the key, chord symbols transposed.
    CTransposeSettings() = default;

    // Takes every field from the block, each brought into its range (the
    // file may hold anything); a block never stored gives the defaults.
    void Load(const TranspBlock& block);
    // Writes every field into the block, clearing its flags word (bit 15
    // with it) first.
    void Store(TranspBlock& block) const;
    // Store into the program's block.
    void ApplyToGlobals() const;

    int m_nType = kTransposeKey;
    int m_nDirection = kClosest;
    int m_nHalfSteps = 0;
    bool m_bEnharmonic = false;
    int m_nOctaves = 0;
    bool m_bAdjustStems = false;
    bool m_bTransposeSymbols = true;
    bool m_bAskNewChordSymbol = false;
    bool m_bMoveRests = false;
    int m_nStrategy = kLinkAccidentalsToKey;

    bool operator==(const CTransposeSettings&) const = default;
};

// The settings loader's hook: a block never stored takes the defaults.
void ApplyDefaultTransposeSettings();
