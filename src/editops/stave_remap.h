#pragma once
// Horizontal respacing of one stave by arithmetic on its records' boxes: the
// map of an old x range onto a new one, optionally split at a pivot, walked
// over every record of cursor 0's stave with a rule per kind, and its use to
// stretch a stave's content by n units.
//
// All arithmetic is in double precision (compiled without contraction, so
// every platform gives the same results) and every result is truncated
// toward zero and stored in 16 bits. Coordinates are stave-relative; W is the
// width of the stave's rectangle. No record is inserted or removed, so
// offsets stay valid throughout.

#include "store/score_tree.h"
#include "store/srect.h"

#include <array>
#include <cstdint>

// Stream offsets (-1 = none) of records a remapping leaves in place.
using SpecialOffsets = std::array<int, 4>;
inline constexpr SpecialOffsets kNoSpecialOffsets{-1, -1, -1, -1};

// The map of a remapping: x0..x1 onto y0..y1, points left of the pivot `d`
// by the left scale `U`, points at or right of it by the right scale `P`.
struct StaveXMap {
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    int d = -1;
    double U = 0.0;
    double P = 0.0;
    int X = 0; // the left reserve of a split map

    // Builds the map; false when the arguments ask for no remapping (x1 = 0
    // without a split; an empty old span or e = 0 with one).
    bool Build(int x0, int x1, int y0, int y1, int d, int e, int f, int g);
    int Left(int x) const;
    int Right(int x) const;
    // The left map left of the pivot, else the right map.
    int Map(int x) const { return x < d ? Left(x) : Right(x); }
};

// A double truncated toward zero into an int, saturating far outside.
int TruncToInt(double value);
// The low 16 bits of an int, as a record word holds it.
inline std::int16_t Word16(int value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Moves the records of cursor 0's stave by the map (see StaveXMap::Build);
// the records at the special offsets stay, and with `shiftSpecial` they move
// left by the smallest of the reserve and their lefts when that is below W.
void RemapStaveX(ScoreContext* context, const SpecialOffsets& specials, int x0, int x1, int y0,
                 int y1, int d, int e, int f, int g, bool shiftSpecial);

// The map applied to a tie's or slur's box and to its four control x words
// (bytes 22, 26, 30 and 34).
void RemapSpanX(std::uint8_t* record, const StaveXMap& map);

// The page point a tie leaves from or arrives at: the cursor stave's stem at
// `stem` and note at `note` (stream offsets).
SPoint GetTieAnchor(ScoreContext* context, int cursor, int stem, int note);
// The same for the cursor's current stem and note.
SPoint GetTieAnchor(ScoreContext* context, int cursor);

// Stretches the content of cursor 0's stave by n units (n < 0 compresses):
// what ended at W - n ends at W. Nothing moves when n >= W. Cursor 0's
// current object is again the one it was; its offset, -1 below a stave.
int StretchMeasure(ScoreContext* context, int n);
// The same for the content after the stave's opening barline, clef and
// signatures, which stay: what ended at W - n ends at W, and what started
// right after the opening still does. A system made narrower for its part
// names keeps its first chord as far from the signatures as before (less
// the compression), where a stretch of the whole stave would draw it into
// them. Nothing moves when n reaches the width after the opening.
int StretchAfterStaveStart(ScoreContext* context, int n);

// After a record was placed as cursor 0's current object: moves it right out
// of the record before it (midway to the next chord, clef, signature,
// barline or stave end when that is close) and, when the record (or a key
// signature with the time signature right after it) reaches the next such
// record, compresses the rest of the measure toward its barline so that the
// next record starts a quarter stave height after it. Cursor 0's current
// object is again the record.
void SpaceAfterRecord(ScoreContext* context);
