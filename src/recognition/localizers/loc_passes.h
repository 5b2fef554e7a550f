#pragma once
// The passes over the stems of a page, after the page driver has loaded and
// traced every stave's stem candidates: the beams linked across stems and
// staves, then the stems turned into a consistent set of chords.

class CLocalizer;
class CRecognitionPage;

// Builds the cross-link table from the stems' beam slots (every stave's
// stems must have been traced). Runs once per page, before LocRunPasses.
void LocLinkBeams(CLocalizer& localizer, const CRecognitionPage& page);

// In order: localizes every stem (hymnal head fonts as the localizer's
// recognition settings say),
// drops stems without heads, splits stems carrying two chords, balances the
// flag sides over the page, resolves overlapping stems within a stave and
// stems found in two neighbouring staves, counts the beam lines of stems
// that meet their beam with the other end, and gives every stem its final
// check. Every stem removed leaves the cross-link table first, so the table
// never names a removed stem. The final check searches bowing marks only
// with the settings' Bowings option.
void LocRunPasses(CLocalizer& localizer, const CRecognitionPage& page);
