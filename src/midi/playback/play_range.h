#pragma once
// Realtime > Set Play Range...: the play range of a MIDI document in
// measures, without the dialog. The document keeps the range as a start and
// an end tick (INT_MAX: open); the dialog shows measure numbers as the score
// numbers them (its first measure o + 1).

#include "platform/message_box.h"

#include <optional>

class CMidDoc;

// What the dialog shows and returns; measures are numbered from
// nLowest = o + 1.
struct PlayRangeChoice {
    int nLowest = 1;
    int nHighest = 1;
    int nFrom = 1;
    int nTo = 1;
    bool bPlayAll = false;
    bool bLoop = false;
    bool operator==(const PlayRangeChoice&) const = default;
};

// The dialog's start from the document's range, measure table and loop
// flag. A range that starts inside a measure shows the next measure; a
// range without a start shows every measure with "Play All" chosen.
PlayRangeChoice GetPlayRangeChoice(CMidDoc& doc);
// Why `choice` cannot be taken: from must lie within lowest..highest and
// to within from..highest ("Please enter an integer between %1 and %2.",
// with the range of the measure refused). Empty when it can.
inline constexpr int kIdsIntegerRange = 49107;
std::optional<platform::Message> ValidatePlayRange(const PlayRangeChoice& choice);
// The dialog's OK: the range ticks and the loop flag; the views hear of the
// measures whose start or end changed (hint 7).
void ApplyPlayRange(CMidDoc& doc, const PlayRangeChoice& choice);
