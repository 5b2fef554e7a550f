/*
 * Works out the box and slope of a tuplet's bracket and number and stores them in the tuplet
 * record. It walks the tuplet's chords to find the first and last, takes a line from their beam
 * or, without one, from the chords' edges, and carries it out to the bracket's ends. The box is
 * then moved clear of the staff and outward by nesting level, unless the record holds heights of
 * its own. In stave coordinates y grows downward from 0 at the staff's top to its height.
 */
#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "layout/beam_lines.h"
#include "layout/record_locators.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/records/record_view.h"
#include "store/score_host.h"
#include "store/stem_walks.h"

#include <algorithm>

namespace
{

constexpr int kTupletNumberGlyph = 13;
constexpr int kBracketHook = 78;
constexpr std::uint8_t kUpStem = 0x08;
constexpr std::uint8_t kDownStem = 0x04;
constexpr std::uint8_t kBelowNotes = 0x80;
// Both flags lie in the high nibble, where the slope is stored with the bounds; a beam's result is
// masked with 0x30 to give the same two.
constexpr int kLeftHigher = 16;
constexpr int kLeftLower = 32;

} // namespace

int LayoutTuplet(IScoreHost& score, int offset, int row)
{
    std::uint8_t* tuplet = StaveBytes(score, row, offset);
    if (!HasTag(tuplet, "tupl"))
        return -1;
    int chord;
    int stem;
    int note;
    LocateChordParts(score, row, offset, chord, stem, note);
    const std::uint8_t* chordBefore = StaveBytes(score, row, chord);
    if (chordBefore == nullptr)
        return -1;
    BeamWalk walk;
    walk.Init(&score, row, offset, offset);
    // The walk looks for chords of the kind the tuplet belongs to, so grace chords and normal ones
    // are not mixed.
    const char* chordTag = HasTag(chordBefore, "grcn") ? "grcn" : "vrte";
    if (walk.Next(chordTag) < 0)
        return -1;
    // Kept because the loop moves the walk on. A tuplet of one chord ends with the same chord as
    // first and last.
    BeamWalk first = walk;
    int lastChord = walk.m_nChord;
    int lastStem = walk.m_nStem;
    while (walk.NextPart() >= 0) {
        lastChord = walk.m_nChord;
        lastStem = walk.m_nStem;
    }
    const CStaffMetrics metrics = StaveMetrics(score, row);
    const CGlyphPainter painter(&metrics);
    const int c = painter.GlyphWidth(kTupletNumberGlyph, false);
    const VovObject* firstStem = StaveRecord(score, row, first.m_nStem);
    const VovObject* endStem = StaveRecord(score, row, lastStem);
    const VovObject* firstChord = StaveRecord(score, row, first.m_nChord);
    const VovObject* endChord = StaveRecord(score, row, lastChord);
    if (firstStem == nullptr || endStem == nullptr || firstChord == nullptr || endChord == nullptr)
        return -1;
    const auto stemByte = [](const VovObject* record) {
        return StemView(reinterpret_cast<const std::uint8_t*>(record)).m_bShape;
    };
    // The stems' x, each with the number's width when it points up.
    const int x1 = firstStem->GetX(c, nullptr);
    const int x2 = endStem->GetX(c, nullptr);
    // With a number width of 10, an up stem at 100 has x1 110 and the left end goes back to 100.
    // On the right, an up stem at 200 gives 210 + 5 = 215, a down stem 200 + 5 + 5 = 210.
    const int leftEnd = x1 - ((stemByte(firstStem) & kUpStem) != 0 ? c : 0);
    const int rightEnd = x2 + c / 2 + ((stemByte(endStem) & kDownStem) != 0 ? c / 2 : 0);
    const bool below = (TupletView(tuplet).m_bLevel & kBelowNotes) != 0;
    const auto notesEdge = [below](const VovObject* record) {
        return below ? record->m_rcBox.bottom : record->m_rcBox.top;
    };

    int leftY;
    int rightY;
    int slope;
    LRect beamLine{};
    const int beam = GetTupletBeamLine(score, first, &beamLine, &metrics);
    if (beam != -1) {
        leftY = beamLine.top;
        rightY = beamLine.bottom;
        slope = beam & 0x30;
        // One shift serves both ends, so the line stays parallel to the beam.
        const int shift = std::max(notesEdge(firstChord) - leftY, notesEdge(endChord) - rightY);
        leftY += shift;
        rightY += shift;
    } else {
        leftY = notesEdge(firstChord);
        rightY = notesEdge(endChord);
        slope = leftY < rightY ? kLeftHigher : leftY > rightY ? kLeftLower : 0;
    }
    const int leftHeight = InterpolateLinear(x1, leftY, x2, rightY, leftEnd);
    const int rightHeight = InterpolateLinear(x1, leftHeight, x2, rightY, rightEnd);
    LRect box{std::min(leftEnd, rightEnd), std::min(leftHeight, rightHeight),
              std::max(leftEnd, rightEnd), std::max(leftHeight, rightHeight)};

    const int s = metrics.m_nSpace;
    const int h = metrics.m_nHeight;
    const int hook = painter.GlyphHeight(kBracketHook, false);
    const int level = TupletView(tuplet).m_bLevel & 0x7F;
    if (below) {
        box.Offset(0, h / 3);
        box.bottom += s / 2 + hook;
        box.top -= s;
        // With s 8 and h 32, a top at 20 moves down by 4 + 12 to 36, half a space below the staff.
        if (box.top < h)
            box.Offset(0, s / 2 + (h - box.top));
        box.Offset(0, 3 * level * s);
    } else {
        box.Offset(0, -h / 2);
        box.top -= s / 2 + hook;
        box.bottom += s;
        // The mirror case: a bottom at 6 moves up by 10 to -4, half a space above the staff.
        if (box.bottom > 0)
            box.Offset(0, -(s / 2 + box.bottom));
        box.Offset(0, -3 * level * s);
    }
    const int heldLeft = TupletView(tuplet).m_nLeftHeight;
    const int heldRight = TupletView(tuplet).m_nRightHeight;
    // One height other than 0 is enough to replace the computed top and bottom, level distance
    // included; left and right stay as computed.
    if (heldLeft != 0 || heldRight != 0) {
        const int low = std::min(heldLeft, heldRight);
        const int high = std::max(heldLeft, heldRight);
        box.top = below ? low - s : low - h;
        box.bottom = below ? high + h : high + s;
    }
    reinterpret_cast<VovObject*>(tuplet)->SetBoundsAndHighNibble(box, slope);
    return offset;
}
