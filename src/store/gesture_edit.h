#pragma once
// CGestureEdit: the undoable edit of a gesture that spans several events (a
// drag from press to release, a text typed in place from the click to its
// end). The gesture opens it on its first event and closes it on its last;
// a gesture dropped before its last event (its view closes, its mode
// changes) commits what it did when its owner lets it go, so that no edit
// is left open.

#include "store/score_host.h"

#include <optional>

class CGestureEdit
{
public:
    CGestureEdit() = default;
    CGestureEdit(const CGestureEdit&) = delete;
    CGestureEdit& operator=(const CGestureEdit&) = delete;

    // Opens the gesture's edit of a kind on the score; one the gesture still
    // held open from an earlier first event is committed first.
    void Open(IScoreHost& score, int kind)
    {
        m_Edit.reset();
        m_Edit.emplace(score, kind);
    }
    // Closes the gesture's edit: recorded with `commit`, otherwise dropped;
    // nothing when the gesture holds none open.
    void Close(bool commit)
    {
        if (!m_Edit)
            return;
        m_Edit->End(commit);
        m_Edit.reset();
    }
    // Closes the gesture's edit giving the score back the state before it,
    // with no undo step left; nothing when none is open.
    void Revert()
    {
        if (!m_Edit)
            return;
        m_Edit->Revert();
        m_Edit.reset();
    }
    bool IsOpen() const { return m_Edit.has_value(); }

private:
    std::optional<CUndoableEdit> m_Edit;
};
