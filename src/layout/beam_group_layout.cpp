/*
 * Fits one beam to the stems of its group and writes the result into the stem and beam records.
 * layoutGroup copies what it needs from each stem, lays a line through the two end stems, tests it
 * with clearances, and tilts it or turns a stem where the two sides collide. All y values grow
 * downward, and the line is the edge of the beam stack nearest the notes of stems pointing like
 * the first one. Turning a stem changes the records, so the layout then starts over from them.
 */
#include "layout/beam_group_layout.h"

#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "layout/beam_lines.h"
#include "layout/record_locators.h"
#include "layout/stave_records.h"
#include "store/records/record_view.h"
#include "store/score_host.h"
#include "store/span_group.h"
#include "store/stem_walks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace
{

constexpr std::uint8_t kDown = 0x04;
// Both direction bits: XOR with this turns a stem only while exactly one of them is set, as in
// 0x04 ^ 0x0C = 0x08.
constexpr std::uint8_t kDirections = 0x0C;
constexpr std::uint8_t kBeamSide = 0x08;
constexpr std::uint8_t kHeadSides = 0xC0;
constexpr std::uint8_t kDrawnBelow = 0x10;
constexpr std::uint8_t kDrawnAbove = 0x20;
constexpr int kOverBarlineReach = 10;

// Length(b) - Reach(b) is the depth of a stack of b lines, b * D + (b - 1) * E. With C 90, D 13
// and E 8, one line gives 90 - 77 = 13 and three give 111 - 56 = 55. The layout uses this
// difference to go from the inner edge of the stack to the outer one.
struct Sizes {
    int C;
    int D;
    int E;
    int Length(int b) const { return b <= 2 ? C : C + (b - 2) * (D + E); }
    int Reach(int b) const { return b <= 2 ? C + E - b * (D + E) : C - 2 * D - E; }
};

// Holds the record's offset rather than a pointer. Since y grows downward, m_nHigh is the smaller
// number of the two.
struct GroupStem {
    int m_nOffset = -1;
    int m_nX = 0;
    bool m_bDown = false;
    int m_nHigh = 0; // y of its highest note
    int m_nLow = 0;  // y of its lowest note
    int m_nLines = 0;
    bool m_bLinesLeft = false;
    bool m_bLinesRight = false;
    bool m_bOverBarline = false;
};

// Slack of the line on each side: the line's y less the y a stem needs. A down stem fits at 0 or
// more, an up stem at 0 or less, so one vertical shift can suit both only while m_nDownMin >=
// m_nUpMax. An extreme means nothing until its flag is set.
struct Clearance {
    int m_nDownMin = INT_MAX;
    int m_nUpMax = INT_MIN;
    bool m_bDown = false;
    bool m_bUp = false;
    bool Collides() const { return m_bDown && m_bUp && m_nDownMin < m_nUpMax; }
};

// The beam line over the narrowed x range.
struct Line {
    int x0;
    int y0;
    int x1;
    int y1;
    int At(int x) const
    {
        if (x == x1 && x1 != x0)
            return y1;
        return InterpolateLinear(x0, y0, x1, y1, x);
    }
};

// The stem's notes' y: the highest and lowest, a note drawn in a
// neighbouring stave taken at its place there.
void readNotes(IScoreHost& score, int row, BeamWalk& walk, const CStaffMetrics& metrics,
               GroupStem& out)
{
    // The walk must still stand on the stem in `out`, since the distances to the neighbouring
    // staves are read from it.
    const int below = walk.GetCrossStaffDown();
    const int above = walk.GetCrossStaffUp();
    // Finding the neighbouring staves moves no record: the stave is looked
    // up once for the notes.
    const StaveSpan span = StaveSpanOf(score, row);
    const std::uint8_t* stem = SpanBytes(span, out.m_nOffset);
    int left = StemNoteCount(StemView(stem));
    out.m_nHigh = INT_MAX;
    out.m_nLow = INT_MIN;
    for (int at = out.m_nOffset + RecordSizeOf(stem); left > 0;) {
        const std::uint8_t* record = SpanBytes(span, at);
        if (record == nullptr || HasTag(record, "stem") || HasTag(record, "vrte") ||
            HasTag(record, "grcn") || HasTag(record, "send"))
            break;
        if (HasTag(record, "not~")) {
            --left;
            // A head drawn on a neighbouring stave keeps that stave's
            // position code; the stave lies `below` or `above` this one.
            int y = metrics.PositionY(NoteView(record).m_bPosition, false);
            if ((NoteView(record).m_bPlacement & kDrawnBelow) != 0)
                y += below;
            else if ((NoteView(record).m_bPlacement & kDrawnAbove) != 0)
                y -= above;
            out.m_nHigh = std::min(out.m_nHigh, y);
            out.m_nLow = std::max(out.m_nLow, y);
        }
        at += RecordSizeOf(record);
    }
    if (out.m_nHigh == INT_MAX) // a stem without heads counts at the middle line
        out.m_nHigh = out.m_nLow = metrics.m_nHeight / 2;
}

Clearance clearances(const std::vector<GroupStem>& stems, const Line& line, const Sizes& sizes,
                     bool firstDown)
{
    Clearance c;
    for (const GroupStem& stem : stems) {
        const int y = line.At(stem.m_nX);
        // Stems pointing like the first are measured to the near edge of the stack (Reach); the
        // others end on the line itself and need their full Length.
        if (stem.m_bDown) {
            const int need = stem.m_nLow + (firstDown ? sizes.Reach(stem.m_nLines)
                                                      : sizes.Length(stem.m_nLines));
            c.m_nDownMin = std::min(c.m_nDownMin, y - need);
            c.m_bDown = true;
        } else {
            const int need = stem.m_nHigh - (firstDown ? sizes.Length(stem.m_nLines)
                                                       : sizes.Reach(stem.m_nLines));
            c.m_nUpMax = std::max(c.m_nUpMax, y - need);
            c.m_bUp = true;
        }
    }
    return c;
}

// Turns one stem in place: its direction, its beam side and the side bits of its notes change
// together, and it loses its selection. The box edges stay as they are until the next layout pass
// sets them.
void flipStem(IScoreHost& score, int row, int offset)
{
    std::uint8_t* stem = StaveBytes(score, row, offset);
    StemView(stem).m_bShape ^= kDirections;
    StemView(stem).m_bBeamSide ^= kBeamSide;
    RecordHeaderOf(stem).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
    int left = StemNoteCount(StemView(stem));
    for (int at = offset + RecordSizeOf(stem); left > 0;) {
        std::uint8_t* record = StaveBytes(score, row, at);
        if (record == nullptr || HasTag(record, "stem") || HasTag(record, "send"))
            return;
        if (HasTag(record, "not~")) {
            NoteView(record).m_bPlacement ^= kHeadSides;
            --left;
        }
        at += RecordSizeOf(record);
    }
}

// The chord whose stem group holds the record at `offset`, walked to from
// the stave's start.
int chordOf(IScoreHost& score, int row, int offset)
{
    int chord;
    int stem;
    int note;
    LocateChordParts(score, row, offset, chord, stem, note);
    return chord;
}

// `chord` is the chord of the stem at `offset`.
int layoutGroup(IScoreHost& score, int chord, int offset, int mode, int row, int flipsLeft)
{
    const CStaffMetrics metrics = StaveMetrics(score, row);
    const std::uint8_t* chordRecord = StaveBytes(score, row, chord);
    if (chordRecord == nullptr)
        return -1;
    const bool grace = HasTag(chordRecord, "grcn");
    BeamWalk walk;
    walk.Init(&score, row, offset, -1);
    if (walk.Next(grace ? "grcn" : "vrte") < 0)
        return -1;
    const int beamOffset = walk.m_nRecord;
    std::uint8_t* beam = StaveBytes(score, row, beamOffset);
    // The low nibble is one more than the number of lines, so 2 means a single line. A group
    // without lines leaves here before anything is written.
    const int lines = HasTag(beam, "beam") ? (BeamView(beam).m_bLines & 0x0F) - 1 : 0;
    if (lines < 1)
        return -1;

    const int h = metrics.m_nHeight;
    const Sizes sizes{((grace ? 45 : 90) * h + 50) / 100, ((grace ? 7 : 13) * h + 50) / 100,
                      ((grace ? 4 : 8) * h + 50) / 100};
    const int headWidth = CGlyphPainter(&metrics).GlyphWidth(grace ? 88 : 13, false);
    std::vector<GroupStem> stems;
    do {
        GroupStem stem;
        stem.m_nOffset = walk.m_nStem;
        const auto* record = StaveRecord(score, row, walk.m_nStem);
        if (record == nullptr)
            return -1;
        const StemRecord& view = StemView(reinterpret_cast<const std::uint8_t*>(record));
        stem.m_nX = record->GetX(headWidth, nullptr);
        stem.m_bDown = (view.m_bShape & kDown) != 0;
        stem.m_bLinesLeft = (view.m_bBeams >> 4) != 0;
        stem.m_bLinesRight = (view.m_bBeams & 0x0F) != 0;
        // The high nibble counts the lines to the left of the stem, the low nibble those to the
        // right; 0x21 gives 2, as the deeper side decides the length.
        stem.m_nLines = std::max(view.m_bBeams >> 4, view.m_bBeams & 0x0F);
        stem.m_bOverBarline = (view.m_bBeamAcrossBarline & 0x0F) != 0;
        readNotes(score, row, walk, metrics, stem);
        stems.push_back(stem);
    } while (walk.NextPart() >= 0);
    beam = StaveBytes(score, row, beamOffset);

    const int f = sizes.Length(lines);
    const int t = sizes.Reach(lines);
    const GroupStem& first = stems.front();
    const GroupStem& last = stems.back();
    const bool firstDown = first.m_bDown;
    const bool mixed = std::any_of(stems.begin(), stems.end(),
                                   [&](const GroupStem& s) { return s.m_bDown != firstDown; });
    const int unit = metrics.m_nUnit;
    const int x0 = first.m_nX - (first.m_bLinesLeft ? sizes.D : 0);
    const int x1 = last.m_nX + unit + (last.m_bLinesRight ? sizes.D : 0);
    int y0;
    int y1;
    if (mode == kBeamLayoutKeepLine) {
        LRect held{};
        if (GetBeamLine(score, row, beamOffset, &held, &metrics, false, false) == -1)
            return -1;
        // GetBeamLine gives the outer line, but the rest works on the inner edge, so f - t is
        // taken off here and added again when the stems are set. With f 90 and t 77, a held 200
        // under down stems becomes 187, and the stems end at 200 again.
        const int back = firstDown ? t - f : f - t;
        y0 = held.top + back;
        y1 = held.bottom + back;
    } else {
        BeamView(beam).m_nLeftHeight = 0;
        BeamView(beam).m_nRightHeight = 0;
        y0 = firstDown ? first.m_nLow + t : first.m_nHigh - t;
        const int amount = last.m_bDown == firstDown ? t : f;
        y1 = last.m_bDown ? last.m_nLow + amount : last.m_nHigh - amount;
        const bool endsMixed = last.m_bDown != firstDown;
        // When the end stems point opposite ways, the slope is limited only if the line runs away
        // from the first stem's notes toward the last stem; otherwise it is kept.
        const bool firstWay = firstDown ? y0 < y1 : y1 < y0;
        if (!endsMixed || firstWay) {
            const int dx = x1 - x0;
            // A group of one stem on a staff too small for a unit has no
            // width to slope over: it is level, at the end farther from the
            // notes.
            if (dx <= 0) {
                y0 = y1 = firstDown ? std::max(y0, y1) : std::min(y0, y1);
            } else if (2 * std::abs(y1 - y0) > dx) {
                // The end farther from the first stem's notes stays and the other end moves
                // outward. With up stems, dx 100, y0 200 and y1 260, the difference 60 exceeds 50
                // and y1 becomes 250.
                const int rise = dx / 2;
                if (!firstDown) {
                    if (y0 > y1)
                        y0 = y1 + rise;
                    else
                        y1 = y0 + rise;
                } else {
                    if (y0 < y1)
                        y0 = y1 - rise;
                    else
                        y1 = y0 - rise;
                }
            }
        }
    }
    Line line{x0 + (first.m_bDown ? 0 : unit), y0, x1 - (last.m_bDown ? unit : 0), y1};

    if (mode != kBeamLayoutKeepLine) {
        Clearance c = clearances(stems, line, sizes, firstDown);
        // E is the step of the loop below and must be above 0, or the loop would not end: an
        // ordinary staff of height 6 gives (48 + 50) / 100 = 0.
        if (mixed && c.Collides() && sizes.E > 0) {
            Line tilted = line;
            int overlap = c.m_nUpMax - c.m_nDownMin;
            const int sign = firstDown ? 1 : -1;
            // Without a bound the line still stops once it has turned by
            // the staff's height eight times over.
            const int budget = mode == kBeamLayoutUnbounded ? 8 * h : sizes.C / 2;
            // Each step lowers the left end and raises the right one by E when the first stem
            // points down, and the reverse otherwise. With C 90 and E 8 the budget of 45 allows
            // five steps. `line` takes the tilt only from a step that clears the collision; if the
            // overlap grows or the budget runs out, the untilted line stays.
            for (int total = sizes.E; total <= budget; total += sizes.E) {
                tilted.y0 += sign * sizes.E;
                tilted.y1 -= sign * sizes.E;
                const Clearance next = clearances(stems, tilted, sizes, firstDown);
                if (!next.Collides()) {
                    line = tilted;
                    c = next;
                    break;
                }
                if (next.m_nUpMax - next.m_nDownMin > overlap)
                    break;
                overlap = next.m_nUpMax - next.m_nDownMin;
            }
        }
        if (c.Collides() && flipsLeft > 0 &&
            (mode == kBeamLayoutFlipUp || mode == kBeamLayoutFlipDown)) {
            int chosen = -1;
            int best = 0;
            // Only stems that overlap the other side themselves are candidates.
            // kBeamLayoutFlipDown takes the one whose highest note lies lowest, kBeamLayoutFlipUp
            // the one whose lowest note lies highest; on a tie the earlier stem wins.
            for (const GroupStem& stem : stems) {
                const int y = line.At(stem.m_nX);
                if (mode == kBeamLayoutFlipDown && stem.m_bDown &&
                    y - (stem.m_nLow + (firstDown ? sizes.Reach(stem.m_nLines)
                                                  : sizes.Length(stem.m_nLines))) <
                        c.m_nUpMax &&
                    (chosen < 0 || stem.m_nHigh > best)) {
                    chosen = stem.m_nOffset;
                    best = stem.m_nHigh;
                }
                if (mode == kBeamLayoutFlipUp && !stem.m_bDown &&
                    y - (stem.m_nHigh - (firstDown ? sizes.Length(stem.m_nLines)
                                                   : sizes.Reach(stem.m_nLines))) >
                        c.m_nDownMin &&
                    (chosen < 0 || stem.m_nLow < best)) {
                    chosen = stem.m_nOffset;
                    best = stem.m_nLow;
                }
            }
            if (chosen >= 0) {
                // A mode turns stems one way only, so a later pass does not turn this one back.
                flipStem(score, row, chosen);
                // Laid out again on the same row: the flip may change which
                // way the group goes.
                return layoutGroup(score, chord, offset, mode, row, flipsLeft - 1);
            }
        }
        // With stems on one side only, both values are that side's and the shift gives its
        // tightest stem exactly the length it needs. With both sides the slack is shared: 12 and
        // -4 give a shift of -4, leaving 8 and -8.
        const int s = c.m_bDown ? c.m_nDownMin : c.m_nUpMax;
        const int l = c.m_bUp ? c.m_nUpMax : c.m_nDownMin;
        const int shift = -(s + l) / 2;
        line.y0 += shift;
        line.y1 += shift;
    }

    // The box of the final line: its outer side moved out by f - t, its
    // side toward the notes grown by one line pitch.
    LRect box{x0, std::min(line.y0, line.y1), x1, std::max(line.y0, line.y1)};
    // GetBeamGeometry has to be able to undo this. For two lines with D 13 and E 8, f - t is 34,
    // so a level line at 200 with the first stem down gives a box from 179 to 234. There the level
    // count 3 adds 3 * 21 - 8 = 55 to the top, which comes back to 234.
    if (firstDown) {
        box.bottom += f - t;
        box.top -= sizes.D + sizes.E;
    } else {
        box.top -= f - t;
        box.bottom += sizes.D + sizes.E;
    }
    for (const GroupStem& stem : stems) {
        auto* record = StaveRecord(score, row, stem.m_nOffset);
        const int y = line.At(stem.m_nX);
        const int outward = stem.m_bDown == firstDown ? f - t : 0;
        if (stem.m_bDown)
            record->m_rcBox.bottom = static_cast<std::int16_t>(y + outward);
        else
            record->m_rcBox.top = static_cast<std::int16_t>(y - outward);
    }
    if (last.m_bOverBarline)
        box.right += kOverBarlineReach;
    beam = StaveBytes(score, row, beamOffset);
    auto* beamRecord = reinterpret_cast<VovObject*>(beam);
    beamRecord->m_rcBox = {static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                           static_cast<std::int16_t>(box.right),
                           static_cast<std::int16_t>(box.bottom)};
    // 0x20 means that the right end is the higher one. The box has no direction of its own, so
    // these bits carry it; the line count in the low nibble is kept.
    const int slope = line.y0 < line.y1 ? 0x10 : line.y0 > line.y1 ? 0x20 : 0;
    BeamView(beam).m_bLines = static_cast<std::uint8_t>((BeamView(beam).m_bLines & ~0x30) | slope);
    if (mode == kBeamLayoutKeepLine)
        return offset;
    if (mode != kBeamLayoutPlain)
        CSpanGroup(&score, row, beamOffset, ObjTag("beam")).Renumber();
    return offset;
}

// Each flip turns one stem, so a group is laid out at most once more than it
// has stems.
constexpr int kMaxFlips = 64;

} // namespace

int LayoutBeamGroup(IScoreHost& score, int stem, int mode, int row)
{
    if (stem < 0)
        return -1;
    return layoutGroup(score, chordOf(score, row, stem), stem, mode, row, kMaxFlips);
}

// `chord` must be the one that holds the stem, since its tag decides between grace and ordinary
// sizes and which kind of chord the walk looks for.
int LayoutBeamGroupOfChord(IScoreHost& score, int chord, int stem, int mode, int row)
{
    if (stem < 0)
        return -1;
    return layoutGroup(score, chord, stem, mode, row, kMaxFlips);
}
