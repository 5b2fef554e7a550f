#pragma once
// What the round-trip tests share: a score's content read back from an
// exported NIFF file, and the comparison of two scores' content as NIFF
// carries it (NiffCarried).

#include "niff_import_content.h"

#include <string>
#include <vector>

// The content of the score imported from `path` into a fresh document;
// empty when the import fails.
std::vector<StaveContent> RoundTripContent(const std::string& path);

// The signs of two scores (clefs, signatures, dynamics, repeats, tempo
// words and, with `ties`, the ties' count), stave by stave; every
// difference fails.
void ExpectSameSigns(const std::vector<StaveContent>& before, const std::vector<StaveContent>& after,
                     bool ties = true);

// How many events of the first score come back the same, of how many; the
// staves and their event counts must match.
struct EventShare {
    int nSame = 0;
    int nEvents = 0;
};
EventShare SameEventShare(const std::vector<StaveContent>& before, const std::vector<StaveContent>& after);

// The content of two scores, stave by stave: events and signs; every
// difference fails, the ties' count only with `ties`.
void ExpectSameContent(const std::vector<StaveContent>& before, const std::vector<StaveContent>& after,
                       bool ties = true);
