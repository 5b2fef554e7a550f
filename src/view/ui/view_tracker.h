#pragma once
// CTracker: the rectangle the score view pulls out with the mouse (a rubber
// band, or the frame of a live selection), in view points: scaled document
// pixels, the client point plus the scroll position. A drag names which
// corner or edge follows the pointer; the press anchors it.
//
// The tracker draws nothing itself. The view keeps two overlays over the
// page, an inverted outline and a dotted drag frame, which a draw toggles:
// drawing the rectangle that shows erases it, as drawing twice with an
// inverting pen does. Qt's implicit grab of the pressed button stands for the
// mouse capture of a drag.

#include "store/lrect.h"

#include <cstdint>

// The overlays a tracker is drawn on (view points).
class ITrackerCanvas
{
public:
    virtual ~ITrackerCanvas() = default;
    // Shows the inverted outline of `rect`, or erases it when it shows.
    virtual void InvertOutline(const LRect& rect) = 0;
    // Shows the dotted drag frame of `rect`, or erases it when it shows.
    virtual void InvertDragFrame(const LRect& rect) = 0;
    // Shows a rubber line from (left, top) to (right, bottom) of `line`,
    // `width` pixels wide in `colour` (0x00BBGGRR), or erases it when it
    // shows. Canvases that draw no lines ignore it.
    virtual void InvertLine(const LRect& /*line*/, int /*width*/, std::uint32_t /*colour*/) {}
};

// What follows the pointer during a drag.
enum TrackKind : int {
    kTrackNone = 0,
    kTrackMove = 1,
    kTrackLeft = 2,
    kTrackRight = 3,
    kTrackTop = 4,
    kTrackBottom = 5,
    kTrackTopLeft = 6,
    kTrackBottomRight = 7,
    kTrackTopRight = 8,
    kTrackBottomLeft = 9,
    kTrackBottomRightToo = 10,
    kTrackFromAnchor = 11,
};

// The width of the band around each edge of the rectangle that grabs that
// edge (view pixels, either side of it).
inline constexpr int kTrackerBand = 16;

class CTracker
{
public:
    // The rectangle; no drag afterwards.
    void SetRect(const LRect& rect);
    const LRect& Rect() const { return m_rect; }
    bool IsTracking() const { return m_nKind != kTrackNone; }
    int Kind() const { return m_nKind; }

    // Starts a drag at `point`: the rectangle becomes the point and `kind`
    // follows the pointer (0 is taken as the bottom-right corner); `value`
    // is kept for the caller. Returns the kind.
    int BeginTrack(SPoint point, int kind, std::uint32_t value = 0);
    // Starts a drag by what HitTest found at `point`: a hit code 1..9 drags
    // that edge or corner, or the whole rectangle, which stays as it is;
    // 0 or a kind above 9 starts a new rectangle as BeginTrack does.
    int BeginDrag(SPoint point, int hitCode, std::uint32_t value = 0);
    std::uint32_t Value() const { return m_dwValue; }
    // What a press at `point` would drag: the running drag's kind; 0 for an
    // empty rectangle or a point more than kTrackerBand outside it; 1 more
    // than kTrackerBand inside; otherwise the edge or corner whose band
    // (kTrackerBand either side of the edge) holds it. Inside tests take
    // the left and top edges and leave out the right and bottom ones.
    int HitTest(SPoint point) const;
    // Moves what the drag's kind names to `point`; the point becomes the
    // anchor of the next step. Nothing when no drag runs.
    void Offset(SPoint point);
    // Ends the drag. With `normalize` the edges are put in order; then 1
    // when the rectangle is not empty, else it becomes the point of its
    // left-top corner and 0. Without, 1.
    int EndTrack(bool normalize);

    // Toggles the inverted outline of the rectangle; nothing for a
    // rectangle of no width or no height.
    void Draw(ITrackerCanvas& canvas) const;
    // Toggles the dotted frame: `old` (when given) off, then the rectangle's.
    void DrawFrame(ITrackerCanvas& canvas, const LRect* old) const;
    // Toggles the rubber line from (left, top) to (right, bottom).
    void DrawLine(ITrackerCanvas& canvas, int width, std::uint32_t colour) const;

private:
    LRect m_rect;
    SPoint m_ptLast{0, 0};
    int m_nKind = kTrackNone;
    std::uint32_t m_dwValue = 0;
};
