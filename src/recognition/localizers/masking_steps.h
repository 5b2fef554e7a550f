#pragma once
// The steps of the masking pass and of the mark reconciliation that settle
// what two records of the localizer both hold.

class CLocalizer;
class CLocStem;

// Removes the heads of `stem` more than half covered by a head of
// `other`; the number removed (the heads are ordered again and the bounds
// rebuilt when any went).
int DropHeadsCoveredBy(CLocStem& stem, const CLocStem& other);

// Every stem of every stave against the stems that follow it (to its left)
// while they reach within a staff height of it: where their bounds meet,
// the stem gives up the heads the other's cover.
void DropCoveredHeads(CLocalizer& localizer);

// The dots of chords left of a rest of class 5 or 6 that the rest covers
// are taken off (a rest's dot is not a note's).
void DropDotsUnderRests(CLocalizer& localizer);

// Where a dotted head is shared by a stem going up and one going down of
// different values, the shorter note's dots are taken off: the dot is the
// longer note's.
void GiveSharedDotsToTheLongerNote(CLocalizer& localizer);

// A key signature whose accidentals a stem spanning its right edge holds
// close to its heads is no key signature: it leaves the list.
void DropKeySignaturesOnStems(CLocalizer& localizer);
