#pragma once
// CScoreInteraction: the state of the user's interaction with a score in its
// view while a gesture is under way: what Edit Shape holds, the marked chords
// being dragged, the text being typed in place and the mode the text tool
// left, and the view that shows the score. The score view owns it and
// attaches it to the score it edits: the view's mouse and key handlers use
// it directly, the tools reach it through the score object
// (CEditScore::Interaction). The score keeps none of it in its records or
// file.

#include "editing/text_editor.h"
#include "store/gesture_edit.h"
#include "vovdoc/drag_tracker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IScoreView;

// The step of Undo a lyric's typing has open: one syllable's. It began at
// a chord (its offset) and verse line, with the row's lyrics as they were
// then, chord by chord (none for a chord without).
struct LyricTypingStep {
    int m_nChord = -1;
    int m_nLine = 0;
    std::vector<std::optional<std::string>> m_aLyrics;
};

// The state of Edit Shape mode: what the pointer holds and where it grabbed it.
struct ShapeState {
    // 0 not armed, 1 armed with nothing held, 2 a whole object held, 3 a
    // handle of it held.
    int m_nState = 0;
    // The last point of the drag, page units.
    int m_nLastX = 0;
    int m_nLastY = 0;
    // The held record's offset in cursor 0's stave; -1 when none.
    int m_nHeldObject = -1;
    // The held record's box at the grab: left and top, right and bottom, each
    // pair as two 16-bit halves.
    std::uint32_t m_dwHeldLeftTop = 0;
    std::uint32_t m_dwHeldRightBottom = 0;
    // The held record's partner, kept by the release handling.
    int m_nPartner = -1;
    // The handle held, 0..3; -1 none.
    int m_nHandle = -1;
    // The tool id that stands for the held object's kind.
    int m_nKind = 0;
};

class CScoreInteraction
{
public:
    CScoreInteraction() = default;
    // A gesture still under way ends with its owner (EndGestures).
    ~CScoreInteraction() { EndGestures(); }
    CScoreInteraction(const CScoreInteraction&) = delete;
    CScoreInteraction& operator=(const CScoreInteraction&) = delete;

    // Edit Shape's hold; armed when it is attached to the score in Edit
    // Shape mode.
    ShapeState& Shape() { return m_Shape; }
    const ShapeState& Shape() const { return m_Shape; }
    // The edit a grab opens, until the held object is released.
    CGestureEdit& ShapeEdit() { return m_ShapeEdit; }
    // Disarms Edit Shape: nothing held, and the edit of a grab that was
    // still held commits what its moves did.
    void ResetShape()
    {
        m_Shape = ShapeState{};
        m_ShapeEdit.Close(true);
    }

    // The marked chords of a system dragged together.
    CDragTracker& DragTracker() { return m_DragTracker; }
    const CDragTracker& DragTracker() const { return m_DragTracker; }

    // The text typed in place.
    CTextEditor& TextEditor() { return m_TextEditor; }
    const CTextEditor& TextEditor() const { return m_TextEditor; }
    // The edit the text tool opens for the text typed in place, until the
    // typing ends.
    CGestureEdit& TextEdit() { return m_TextEdit; }
    // The syllable whose typing the open text edit holds, when a lyric is
    // typed.
    LyricTypingStep& LyricStep() { return m_LyricStep; }

    // Whether the open text edit made the text object it types into (a
    // text emptied by that typing goes with the edit rolled back; one that
    // existed before is removed as an undoable step).
    bool TextCreated() const { return m_bTextCreated; }
    void SetTextCreated(bool created) { m_bTextCreated = created; }

    // The edit mode the text tool left when it made a text for typing (0
    // none). With Insert (0x10) among it, the end of that typing, or a click
    // of the tool beside any text, goes back to Insert.
    std::uint32_t TextEntryMode() const { return m_dwTextEntryMode; }
    void RememberTextEntryMode(std::uint32_t mode) { m_dwTextEntryMode = mode; }
    void ForgetTextEntryMode() { m_dwTextEntryMode = 0; }

    // The view showing the score: the first that is updated, until it goes;
    // null before.
    IScoreView* View() const { return m_pView; }
    void AttachView(IScoreView* view)
    {
        if (m_pView == nullptr)
            m_pView = view;
    }
    void DetachView(const IScoreView* view)
    {
        if (m_pView == view)
            m_pView = nullptr;
    }

    // True while an object is held in Edit Shape mode or a text is being
    // edited: the gesture's own edit is open, and no other is bracketed.
    bool HoldsPendingEdit() const
    {
        return m_Shape.m_nHeldObject != -1 || m_TextEditor.IsEditing();
    }

    // Ends every gesture under way that will see no last event (its view
    // closes): the held object and the text are let go first, so that the
    // score brackets edits again, then each gesture's edit commits what the
    // gesture did. The text keeps what was last stored of it.
    void EndGestures()
    {
        if (m_Shape.m_nHeldObject != -1) {
            m_Shape.m_nHeldObject = -1;
            m_Shape.m_nState = kShapeArmedState;
        }
        m_TextEditor.m_nObject = -1;
        m_DragTracker.Abandon();
        m_ShapeEdit.Close(true);
        m_TextEdit.Close(true);
    }

private:
    // Edit Shape armed with nothing held.
    static constexpr int kShapeArmedState = 1;

    ShapeState m_Shape;
    CGestureEdit m_ShapeEdit;
    CDragTracker m_DragTracker;
    CTextEditor m_TextEditor;
    CGestureEdit m_TextEdit;
    LyricTypingStep m_LyricStep;
    std::uint32_t m_dwTextEntryMode = 0;
    bool m_bTextCreated = false;
    IScoreView* m_pView = nullptr;
};
