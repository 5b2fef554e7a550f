#pragma once
// The passes of LocRunPasses over the stems of every stave, each its own
// step; the staves walked are the leading allocated ones (CountStaves).

#include "platform/rect.h"

class CLocalizer;
class CLocStem;
class CRecognitionPage;
class CLocStaveParams;

// The top line of the staff of `params` at column x, along its slope from
// its start. Throws CLocExc_BadStaveParamsCut for a staff of fewer than 2
// breakpoints.
int TopLineAt(const CLocStaveParams& params, int x);

// The passes of LocRunPasses after every stem is localized, in their
// order, up to the final check.
void SettleLocalizedStems(CLocalizer& localizer, const CRecognitionPage& page);
// Removes every stem without heads.
void DropStemsWithoutHeads(CLocalizer& localizer);
// A stem carrying two chords is split, the second chord inserted right
// after it and skipped.
void SplitTwoChordStems(CLocalizer& localizer, const CRecognitionPage& page);
// Over the whole page: when flags lie on both sides, the side with fewer
// stems (side 0 on a tie) loses its flags.
void BalanceFlags(CLocalizer& localizer);
// Over each stave, every stem against the stems after it that can reach
// it: shared heads, a stem line through an accidental or a flag over hollow
// heads remove the losing stem; shared accidentals stay with one chord.
void ResolveOverlappingStems(CLocalizer& localizer, const CRecognitionPage& page);
// Stems of a lower stave lying above the upper staff's bottom line leave
// it; a stem found in both neighbouring staves stays with one of them;
// then a lower chord still meeting an upper one settles their shared heads
// or leaves the lower stave.
void ResolveCrossStaveStems(CLocalizer& localizer, const CRecognitionPage& page);
// Every stem's last check (CLocStem::CheckAndTrim); a rejected stem goes.
// Bowing marks are searched only with `bowings`.
void FinalStemCheck(CLocalizer& localizer, const CRecognitionPage& page, bool bowings);
// A stem whose tenuto marks wait for ledger lines matches them against the
// other stem's heads outside the staff, both ways round.
void MatchPendingMarksBoth(CLocStem& q, CLocStem& r, const CLocStaveParams& params);

// What decides which of two neighbouring staves keeps a chord found in
// both: f the lower stave's copy, J the upper stave's.
struct CrossStaveChoice {
    int bu = 0;        // upper staff's bottom line at the stem
    int tl = 0;        // lower staff's top line there
    int mid = 0;       // middle of f's head box
    LRect fStem;       // f's stem
    LRect fHeads;      // f's head box
    LRect jHeads;      // J's head box
    int fOutside = 0;  // f's heads outside the staff, and their box
    LRect fBox;
    int jOutside = 0;  // the same of J
    LRect jBox;
    int h = 0;         // the lower staff's height
};
// True when the upper stave keeps the chord, by the first rule that holds.
bool KeepInUpperStave(const CrossStaveChoice& c);
