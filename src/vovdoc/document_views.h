#pragma once
// What a score document asks of the views that show it when a structural
// change has rebuilt the score: where the first view stands, a redraw of
// every view, and the scroll back. The views' layer implements it and hands
// it to its document; a document without one redraws nothing.

#include "platform/rect.h"
#include "store/srect.h"

// The record of a redraw hint: the area (empty: all of it) and two flags.
struct ViewHintRecord {
    SRect m_rcArea{};
    int m_nFlag1 = 0;
    int m_nFlag2 = 0;
};

// Hint 0: redraw everything.
inline constexpr int kHintRedrawAll = 0;

class IDocumentViews
{
public:
    virtual ~IDocumentViews() = default;
    // The first view's scroll position in page coordinates; false when the
    // document has no view.
    virtual bool GetFirstViewScrollPosition(SPoint& position) = 0;
    virtual void UpdateAllViews(int hint, const ViewHintRecord& record) = 0;
    // Scrolls the first view so that the page position is at its top left.
    virtual void ScrollFirstView(SPoint position) = 0;
    // The same for the other pane of the first view's splitter; nothing when
    // the view is not split.
    virtual void ScrollOtherPane(SPoint position) = 0;
};
