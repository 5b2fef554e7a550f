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

#include "platform/rect.h"

// The overlays a tracker is drawn on (view points).
class ITrackerCanvas
{
public:
    virtual ~ITrackerCanvas() = default;
    // Shows the inverted outline of `rect`, or erases it when it shows.
    virtual void InvertOutline(const LRect& rect) = 0;
    // Shows the dotted drag frame of `rect`, or erases it when it shows.
    virtual void InvertDragFrame(const LRect& rect) = 0;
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

class CTracker
{
public:
    // The rectangle; no drag afterwards.
    void SetRect(const LRect& rect);
    const LRect& Rect() const { return m_rect; }
    bool IsTracking() const { return m_nKind != kTrackNone; }
    int Kind() const { return m_nKind; }

    // Starts a drag at `point`: the rectangle becomes the point and `kind`
    // follows the pointer (0 is taken as the bottom-right corner). Returns
    // the kind.
    int BeginTrack(SPoint point, int kind);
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

private:
    LRect m_rect;
    SPoint m_ptLast{0, 0};
    int m_nKind = kTrackNone;
};

// The rectangle with its edges in order.
LRect NormalizedRect(const LRect& rect);
