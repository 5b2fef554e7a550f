#pragma once
// What a score's staves hold, stave by stave in stream order, in the terms
// an exported and imported score must keep: the events with their marks,
// the signs and the symbols. Positions on the page are left out (the import
// lays the score out anew); the order within each stave is kept.

#include "store/score_tree.h"

#include <ostream>
#include <vector>

struct EventSeen {
    bool bGrace = false;
    int nChord = 0;  // the chord's number in the stave
    int nChordX = 0; // its box left
    int nValue = 0;
    int nDots = 0;
    int nShape = 0; // flag nibble and head count
    int nDirection = 0;
    int nVoice = 0;
    int nArticulations = 0;
    int nMordent = 0;
    int nInvertedMordent = 0;
    int nTurn = 0;
    int nFermata = 0;
    int nTremolo = 0;
    int nGlissando = 0;
    int nArpeggio = 0;
    bool bHidden = false;
    std::vector<int> aPositions; // empty: a rest
    std::vector<int> aAccidentals;
};

struct StaveContent {
    std::vector<EventSeen> aEvents;
    std::vector<int> aClefs;      // codes
    std::vector<int> aKeys;       // count x 100 + kind
    std::vector<int> aTimes;      // numerator x 100 + denominator
    std::vector<int> aDynamics;   // marks
    std::vector<int> aRepeats;    // kinds
    std::vector<int> aTempoWords; // words
    std::vector<int> aMetronomes; // value x 1000 + tempo
    std::vector<int> aMarks;      // "fing", "bowg", "brth", "pedl": tag letter x 100 + value
    std::vector<int> aChordGrids; // grid byte
    std::vector<std::vector<int>> aChordStrings;
    std::vector<int> aChordRoots; // root x 256 + bass
    int nOctaveLines = 0;
    int nPedalLines = 0;
    int nPedalChanges = 0;
    int nTempoLines = 0;
    int nTies = 0;
    int nSlurs = 0;
    int nBeams = 0;
    int nTuplets = 0;
    int nArpeggios = 0;
};

std::vector<StaveContent> ContentOf(ScoreContext& context);
std::ostream& operator<<(std::ostream& out, const EventSeen& event);
// The event as a NIFF file carries it: marks only above or below, an
// ornament's accidental as one of three, a glissando byte only as start or
// end, no stem side for stemless values
// and rests, code 0 (the long) as a breve, heads by staff position.
EventSeen NiffCarried(const EventSeen& event);
bool SameEvent(const EventSeen& a, const EventSeen& b);
