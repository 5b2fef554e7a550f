#pragma once
// The drawing routines of the kinds that the staff dispatcher hands on
// (beams, chords, ties, slurs and chord diagrams), the placement of
// signatures that aligning a system's signatures goes through, and the
// played-notes lookup of playback highlighting. Every renderer draws them
// with its own CNotationDrawing (notation_drawing.h), from the score alone,
// so that a page printed or saved as PDF has its notes without a view; the
// interface lets tests record the calls instead. The defaults here draw
// nothing and leave a signature where it is: a kind is absent from the
// picture rather than faked.

#include "platform/device_context.h"

#include <cstdint>

class CStaffMetrics;

class IRendererSeams
{
public:
    virtual ~IRendererSeams() = default;

    // The first pass: beams.
    virtual void DrawBeam(int /*cursor*/, CDC& /*dc*/, int /*offset*/, const CStaffMetrics&) {}
    // The second pass.
    // 'tie-' (with bit 0 of its byte 18), 'tieb' and 'slur'.
    virtual void DrawSlurOrTie(int /*cursor*/, CDC& /*dc*/, int /*offset*/, const CStaffMetrics&)
    {
    }
    // 'vrte' and 'grcn'.
    virtual void DrawChord(int /*cursor*/, CDC& /*dc*/, int /*offset*/, const CStaffMetrics&) {}
    // A guitar chord diagram drawn into its device rectangle in the colour,
    // with the two chord-diagram display settings of the view.
    virtual void DrawChordDiagram(CDC& /*dc*/, int /*cursor*/, int /*offset*/,
                                  const LRect& /*rect*/, COLORREF /*colour*/,
                                  std::uint8_t /*flags*/, std::uint8_t /*value*/)
    {
    }
    // Re-places a key or time signature at a new box left (stave units):
    // the symbol placement of the editor. Answers the record's offset, or a
    // negative value when it was not placed.
    virtual int PlaceSignature(int /*cursor*/, int offset, int /*left*/) { return offset; }
    // The verse line that playback highlights under the chord at `offset`
    // of the row (the drawing wraps it by the row's line count), -1 when
    // playback highlights none.
    virtual int FindPlayedChord(int /*cursor*/, int /*offset*/) { return -1; }
};
