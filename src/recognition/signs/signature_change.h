#pragma once
// The key and time changes at a barline inside a staff: the naturals that
// cancel the key carried into the measure, a new key after them, and a
// time signature after both.

#include "recognition/pages/key_signatures/sign_records.h"

#include <functional>

class CLocalizer;
class CRecognitionPage;

// What the key searches at a barline found, and what is decided of them.
struct KeyChangeDecision {
    bool taken = false;
    int keyCode = 0;  // the measure's key code: the new key, -naturals for a cancellation alone, 0
    int naturals = 0; // the naturals that count (0 none)
    bool second = false; // the naturals were found after the new key
};

// The decision over the key code carried into the measure (`carried`; it
// has a kind when at least 256), the new key found (`found`, 0 none) and
// the naturals found at the barline (`naturals`). `searchAfterKey` looks
// for naturals after the new key's last accidental and is called only when
// the new key has fewer accidentals of the carried kind.
KeyChangeDecision DecideKeyChange(int carried, int found, int naturals,
                                  const std::function<int()>& searchAfterKey);

// The measure a barline opens on one staff.
struct BarlineSigns {
    int stave = 0;      // page staff index (the page's current staff)
    int barlineX = 0;   // the barline's right edge
    int clefCode = 0;   // the clef in force
    int carriedKey = 0; // the key code carried into the measure
    int keyCode = 0;    // out: the measure's key code (0 no change)
    int timeCode = 0;   // out: the measure's time code (0 none)
};

// Looks for a key change and a time signature right of the barline; hands
// a key change to the localizer (and the naturals' rectangle, which is
// only masked). Returns 1 when either was found.
int RecognizeSignatureChange(const CRecognitionPage& page, CLocalizer& localizer,
                             BarlineSigns& signs, SignatureRects& rects, const StaffRowSet& rows,
                             const SignWorkBuffers& lists);
