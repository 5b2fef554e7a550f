#pragma once
// The recognition of one page of the page list into a new page of the
// selected score part: the page analysed, its systems, staves and barline
// records made, its barlines handed to the sign recognition, its signs
// recognised, the part's staff layout recomputed; every buffer of the page
// freed however it ends.

struct RecognitionJob;
struct ScoreContext;
struct ScoreHeader;
class IRecognitionHost;
class ISignRecognizer;

// Recognises the page image of `job` into a new page inserted after the page
// selected at cursor 0 of `context` (as the first when none is): the page
// analysed, its systems and barline records written, its barlines handed
// to `signs` staff by staff, then its signs recognised by `signs`, then the
// score part's staves recomputed by `host`. A page whose staves slant
// while the job's stop-on-skew is 1 fails with the slant in the job's skew
// ratio. `pageInserted` tells whether a page was inserted,
// which the caller deletes when the recognition fails. Returns 1 when the
// page was recognised, 0 otherwise (after a message where the failure has
// one: the resolution, the memory of the analysis).
int RecognizePage(ScoreHeader* header, ScoreContext* context, RecognitionJob& job, IRecognitionHost& host,
                  ISignRecognizer& signs, bool& pageInserted);
