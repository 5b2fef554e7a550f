#pragma once
// What the editing operations of a score object ask of the view that shows
// it. The view implements it and hands itself to the score when it is first
// updated.

#include <memory>

class CDC;

class IScoreView
{
public:
    virtual ~IScoreView() = default;
    // A device context on the view's window, for feedback drawn at once;
    // null when the view has none to give.
    virtual std::unique_ptr<CDC> GetClientDC() = 0;
    // Whether the marking key (M, or the number pad's minus) is held.
    virtual bool IsMarkingKeyDown() const = 0;
};
