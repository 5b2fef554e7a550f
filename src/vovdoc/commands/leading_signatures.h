#pragma once
// The clef and signatures a new staff starts with: a copy of those of a
// neighbouring staff, or a start clef when the neighbour has none.

#include "store/score_tree.h"

#include <array>

class IScoreHost;

// Kinds of records CopyLeadingSignatures copies.
inline constexpr int kCopyClefs = 1;
inline constexpr int kCopyKeySignatures = 2;
inline constexpr int kCopyTimeSignatures = 4;
inline constexpr int kCopyBarlines = 8;
// What the structural commands copy: everything but barlines.
inline constexpr int kCopySignatures = kCopyClefs | kCopyKeySignatures | kCopyTimeSignatures;

// Copies every record of the chosen kinds from the source cursor's current
// record to the end of its stave into the target cursor's stave, from the
// record after its first (and after a barline there) on, each copy after
// the one before, keeping its box. Clef changes are not copied; with
// `clefFlag` 0 a copied clef becomes a treble clef. The number copied.
int CopyLeadingSignatures(IScoreHost& score, int target, int source, int clefFlag, int kinds);

// A clef of code `kind` on cursor 0's stave, one staff space right of its
// origin, placed. Its offset, -1 when it could not be inserted.
int InsertStartClef(IScoreHost& score, int kind);

// Cursor 0's stave takes the leading signatures of the stave selected in
// cursor 3 when it has any (cursor 3 is moved onto the first of them), else
// a treble start clef.
void TakeLeadingSignatures(IScoreHost& score);

// The parts whose instrument templates the Instrument Templates dialog
// changed, and the parts whose staves start with their signatures.
struct TemplateClefParts {
    std::array<bool, kMaxParts> m_abChanged{};
    std::array<bool, kMaxParts> m_abDone{};
};

// After the templates of some parts changed: the staves of cursor 0's
// system whose part changed and that start without a clef take the leading
// signatures of the nearest staff of a done part above them (a walk down
// from the first staff), then of the nearest below them (a walk up from the
// last), or a treble start clef when that staff has none; their part is
// then done. A walk goes on only through staves of done parts. Cursor 0 is
// left on the system; cursor 3 is used.
void ApplyTemplateClefs(IScoreHost& score, TemplateClefParts& parts);
