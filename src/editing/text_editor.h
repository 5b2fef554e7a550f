#pragma once
// CTextEditor: the in-place editing of a lyric or a text object on the page,
// without an edit control: the text being edited, the caret, the selection,
// twenty steps of undo and redo, and the geometry the view needs to place
// the caret (a rectangle the view paints) and to repaint.
//
// Positions are byte positions in the text (single-byte characters). The
// caret lives in one line: its place within the line is 2 right after the
// line's mark, up to the line's length after its last character. In lyric
// mode the line is a verse of the chord's lyric; in text mode the text is
// edited as line 0 running to the end of the string.
//
// The editor is idle while its edited object is -1; the lyric typing and the
// text tool start an edit with BeginEdit after setting the mode, the line,
// the box and the text style, and end it by storing BuildText's result.

#include "editing/text_clipboard.h"
#include "platform/rect.h"
#include "store/formatted_text.h"
#include "store/score_tree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CDC;
class CScaleRatio;

class CTextEditor
{
public:
    static constexpr int kHistorySteps = 20;

    // One step of the history: the caret within its line before and after
    // the step, the anchor before it, and the text before it.
    struct Step {
        int m_nCaretBefore = 0;
        int m_nAnchorBefore = -1;
        int m_nCaretAfter = 0;
        std::string m_strText;
    };

    // ---- Editing ------------------------------------------------------------------
    // Starts (or goes on) editing the object at `objectOffset` in the stave
    // at `stavePos`, whose stored text is `text` (null: none). In lyric mode
    // the line's style takes the "Align Lyrics to the Left" option and loses
    // bits 5 to 7; a continuation line (kind 15 or 12) becomes a syllable
    // (kind 13) for the edit, its kind kept as pending. The anchor is kept
    // (inside the line) only with Shift held. Both histories are emptied.
    void BeginEdit(ScorePos stavePos, int objectOffset, const char* text, unsigned modifiers);
    // Whether an object is being edited.
    bool IsEditing() const { return m_nObject != -1; }
    // A key, by its virtual-key number with the modifiers held: Backspace,
    // Delete, Home, End, Left and Right (Shift extends the selection), Ctrl+Z
    // (with Shift: redo) and Ctrl+Y. 1 when the key was taken.
    int OnKeyDown(int key, unsigned modifiers);
    // A typed character, a Windows-1252 code: one of 32 and above replaces
    // the selection or goes in at the caret. 1 when it was taken.
    int OnChar(int character);
    bool HasSelection() const { return m_nAnchor != -1 && m_nAnchor != m_nCaret; }
    void Undo();
    void Redo();
    int UndoCount() const { return m_nUndoCount; }
    int RedoCount() const { return m_nRedoCount; }

    // ---- Clipboard --------------------------------------------------------------
    // The selection (possibly nothing) goes to the clipboard.
    bool CopyToClipboard(ITextClipboard& clipboard) const;
    // Copies, then deletes the selection.
    bool Cut(ITextClipboard& clipboard);
    // The clipboard's text replaces the selection or goes in at the caret,
    // made fit for one line first (TextForPasting).
    bool Paste(const ITextClipboard& clipboard);
    bool CanPaste(const ITextClipboard& clipboard) const;

    // ---- Lyric codes --------------------------------------------------------------
    // Applies a lyric code to the current line's kind (the codes of the lyric
    // typing: 0 none, 8 Backspace, 11 extender to the row's end, 12 inside a
    // word, 13 word end, 14 hyphen, 15 extender; `neighbour` when the code is
    // for a chord the typing has just reached or is leaving) and answers the
    // text to store; nothing for an empty text when `trim`.
    std::optional<std::string> BuildText(int code, bool trim, bool neighbour);

    // ---- Mouse and caret ------------------------------------------------------------
    void SetOrigin(int x, int y) { m_ptOrigin = {x, y}; }
    // Records a click (`buttonDown`) or drag point in page units: a click
    // without Shift drops the selection, a drag starts one at the caret, and
    // with Shift held and an anchor set the selection extends.
    void SetClickPoint(int x, int y, bool buttonDown, unsigned modifiers);
    // Moves the caret to the character boundary nearest the recorded point,
    // measuring the line's characters in the DC's font at the view's ratio;
    // the line's end right of the box, its start left of the box or outside
    // its height. The point is then forgotten. Whether the caret moved.
    bool CaretFromPoint(CDC& dc, const CScaleRatio* ratio);
    // The caret's offset from the line's start and its height, in the DC's
    // font.
    void MeasureCaret(CDC& dc);
    // With `show`, measures the caret and places it, in device pixels: one
    // pixel wide at the box's top-left plus the page origin, scaled by the
    // ratio, moved right by the caret's offset. Without, there is none.
    void ShowCaret(CDC& dc, bool show, const CScaleRatio* ratio);
    // The rectangle the view paints as the caret; empty when hidden.
    const LRect& CaretRect() const { return m_rcCaret; }

    // ---- The current line -------------------------------------------------------
    // Line n's start (-1: the current line): in text mode 0 for line 0 and
    // the text's length for any other.
    int LineStart(int n = -1) const;
    // Line n's length with its mark (-1: the current line); in text mode the
    // whole text's.
    int LineLength(int n = -1) const;
    // Keeps the caret inside the current line (creating the line in lyric
    // mode), and makes the caret the line start plus the place within it.
    void ClampCaret();

    // ---- State ----------------------------------------------------------------------
    int m_nCaret = 0;
    // The selection's other end; -1 for none.
    int m_nAnchor = -1;
    // The edited record's offset in its stave's stream; -1 while idle.
    int m_nObject = -1;
    ScorePos m_dwStavePos = 0;
    bool m_bLyricMode = false;
    // The edited line's rectangle on the page, set by whoever starts the
    // edit, and the area to repaint after each step.
    LRect m_rcBox;
    LRect m_rcRedraw;
    SPoint m_ptOrigin{0, 0};
    // 15 or 12 when the edit began on a continuation line, else 0.
    std::uint8_t m_bPendingKind = 0;
    int m_nLineCaret = 0;
    int m_nLine = 0;
    std::uint16_t m_wTextStyle = 0;
    CFormattedText m_Text;
    int m_nCaretX = 0;
    int m_nCaretHeight = 0;

private:
    void takeSnapshot();
    // Appends a step when the text differs from the snapshot's.
    void recordStep();
    void pushUndo(Step step);
    void deleteSelection();
    // Replaces the selection, or inserts at the caret.
    void insertAtCaret(const std::string& characters);
    // The current line's characters, after its mark.
    std::string lineCharacters() const;
    std::uint8_t lineKind() const;
    void setLineKind(int kind, bool optionBit);

    std::array<Step, kHistorySteps> m_aUndo;
    std::array<Step, kHistorySteps> m_aRedo;
    Step m_Working;
    int m_nUndoCount = 0;
    int m_nRedoCount = 0;
    std::optional<SPoint> m_ptClick;
    LRect m_rcCaret;
};
