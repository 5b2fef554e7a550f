#include "text_editor.h"

#include "editing/pasted_text.h"
#include "editing/virtual_keys.h"

#include <algorithm>
#include <utility>

// ---- The current line -------------------------------------------------------------

int CTextEditor::LineStart(int n) const
{
    const int line = n < 0 ? m_nLine : n;
    if (m_bLyricMode)
        return m_Text.GetLineStart(line);
    return line == 0 ? 0 : static_cast<int>(m_Text.GetText().size());
}

int CTextEditor::LineLength(int n) const
{
    if (!m_bLyricMode)
        return static_cast<int>(m_Text.GetText().size());
    return m_Text.GetLineLength(n < 0 ? m_nLine : n);
}

void CTextEditor::ClampCaret()
{
    if (m_bLyricMode) {
        m_nLine = std::clamp(m_nLine, 0, kMaxTextLines - 1);
        if (!m_Text.HasLine(m_nLine))
            m_Text.SetLine(m_nLine, "", -1);
        if (m_nLineCaret < 2 || m_nLineCaret > LineLength())
            m_nLineCaret = LineLength();
    } else {
        m_nLine = 0;
        if (m_nLineCaret <= 0 || m_nLineCaret > LineLength())
            m_nLineCaret = LineLength();
    }
    m_nCaret = LineStart() + m_nLineCaret;
}

std::string CTextEditor::lineCharacters() const
{
    const int size = static_cast<int>(m_Text.GetText().size());
    const int end = std::min(LineStart() + LineLength(), size);
    const int first = std::min(LineStart() + 2, end);
    return m_Text.GetText().substr(static_cast<std::size_t>(first),
                                   static_cast<std::size_t>(end - first));
}

// ---- History ------------------------------------------------------------------------

void CTextEditor::takeSnapshot()
{
    // The text may have changed under the caret (a lyric code trimmed it).
    ClampCaret();
    m_Working = {m_nLineCaret, m_nAnchor, m_nLineCaret, m_Text.GetText()};
}

void CTextEditor::pushUndo(Step step)
{
    if (m_nUndoCount == kHistorySteps) {
        std::move(m_aUndo.begin() + 1, m_aUndo.end(), m_aUndo.begin());
        --m_nUndoCount;
    }
    m_aUndo[static_cast<std::size_t>(m_nUndoCount++)] = std::move(step);
}

void CTextEditor::recordStep()
{
    if (m_Working.m_strText == m_Text.GetText())
        return;
    m_nRedoCount = 0;
    m_Working.m_nCaretAfter = m_nLineCaret;
    pushUndo(std::move(m_Working));
}

void CTextEditor::Undo()
{
    if (m_nUndoCount == 0)
        return;
    Step step = std::move(m_aUndo[static_cast<std::size_t>(--m_nUndoCount)]);
    m_aRedo[static_cast<std::size_t>(m_nRedoCount++)] = {step.m_nCaretBefore, step.m_nAnchorBefore,
                                                         step.m_nCaretAfter, m_Text.GetText()};
    m_Text.SetText(step.m_strText.c_str());
    m_nLineCaret = step.m_nCaretBefore;
    m_nAnchor = step.m_nAnchorBefore;
    ClampCaret();
}

void CTextEditor::Redo()
{
    if (m_nRedoCount == 0)
        return;
    Step step = std::move(m_aRedo[static_cast<std::size_t>(--m_nRedoCount)]);
    pushUndo({step.m_nCaretBefore, step.m_nAnchorBefore, step.m_nCaretAfter, m_Text.GetText()});
    m_Text.SetText(step.m_strText.c_str());
    m_nLineCaret = step.m_nCaretAfter;
    m_nAnchor = -1;
    ClampCaret();
}

// ---- Changes ------------------------------------------------------------------------

void CTextEditor::deleteSelection()
{
    if (!HasSelection()) {
        m_nAnchor = -1;
        return;
    }
    // Only the current line's characters: never a mark.
    const int first = LineStart() + 2;
    const int end = LineStart() + LineLength();
    const int from = std::clamp(std::min(m_nAnchor, m_nCaret), first, end);
    const int to = std::clamp(std::max(m_nAnchor, m_nCaret), first, end);
    std::string text = m_Text.GetText();
    text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    if (m_nCaret >= to)
        m_nLineCaret -= to - from;
    else if (m_nCaret > from)
        m_nLineCaret -= m_nCaret - from;
    m_Text.SetText(text.c_str());
    m_nAnchor = -1;
    ClampCaret();
}

void CTextEditor::insertAtCaret(const std::string& characters)
{
    deleteSelection();
    std::string text = m_Text.GetText();
    text.insert(static_cast<std::size_t>(m_nCaret), characters);
    m_Text.SetText(text.c_str());
    m_nLineCaret += static_cast<int>(characters.size());
    ClampCaret();
}

int CTextEditor::OnKeyDown(int key, unsigned modifiers)
{
    const bool shift = (modifiers & kModShift) != 0;
    const bool control = (modifiers & kModControl) != 0;
    if (shift && m_nAnchor == -1)
        m_nAnchor = m_nCaret;
    takeSnapshot();
    switch (key) {
    case VK_BACK:
        if (HasSelection()) {
            deleteSelection();
        } else if (m_nLineCaret >= 3) {
            std::string text = m_Text.GetText();
            text.erase(static_cast<std::size_t>(m_nCaret - 1), 1);
            m_Text.SetText(text.c_str());
            --m_nLineCaret;
            ClampCaret();
        }
        m_nAnchor = -1;
        break;
    case VK_DELETE:
        if (HasSelection()) {
            deleteSelection();
        } else if (m_nLineCaret < LineLength()) {
            std::string text = m_Text.GetText();
            text.erase(static_cast<std::size_t>(m_nCaret), 1);
            m_Text.SetText(text.c_str());
            ClampCaret();
        }
        m_nAnchor = -1;
        break;
    case VK_HOME:
        m_nLineCaret = 2;
        break;
    case VK_END:
        m_nLineCaret = LineLength();
        break;
    case VK_LEFT:
        m_nLineCaret = std::max(m_nLineCaret - 1, 2);
        break;
    case VK_RIGHT:
        m_nLineCaret = std::min(m_nLineCaret + 1, LineLength());
        break;
    case VK_Z:
        if (!control)
            return 0;
        shift ? Redo() : Undo();
        return 1;
    case VK_Y:
        if (!control)
            return 0;
        Redo();
        return 1;
    default:
        return 0;
    }
    ClampCaret();
    m_bPendingKind = 0;
    if (!shift)
        m_nAnchor = -1;
    recordStep();
    return 1;
}

int CTextEditor::OnChar(int character)
{
    if (character < 32 || character > 255)
        return 0;
    takeSnapshot();
    m_bPendingKind = 0;
    insertAtCaret(std::string(1, static_cast<char>(character)));
    recordStep();
    return 1;
}

// ---- Clipboard ----------------------------------------------------------------------

bool CTextEditor::CopyToClipboard(ITextClipboard& clipboard) const
{
    if (!HasSelection())
        return clipboard.SetText({});
    const int size = static_cast<int>(m_Text.GetText().size());
    const int from = std::clamp(std::min(m_nAnchor, m_nCaret), 0, size);
    const int to = std::clamp(std::max(m_nAnchor, m_nCaret), 0, size);
    return clipboard.SetText(
        std::string_view(m_Text.GetText()).substr(static_cast<std::size_t>(from),
                                                  static_cast<std::size_t>(to - from)));
}

bool CTextEditor::Cut(ITextClipboard& clipboard)
{
    if (!CopyToClipboard(clipboard))
        return false;
    takeSnapshot();
    deleteSelection();
    recordStep();
    return true;
}

bool CTextEditor::Paste(const ITextClipboard& clipboard)
{
    const std::optional<std::string> text = clipboard.GetText();
    if (!text)
        return false;
    takeSnapshot();
    insertAtCaret(TextForPasting(*text));
    recordStep();
    return true;
}

bool CTextEditor::CanPaste(const ITextClipboard& clipboard) const
{
    return clipboard.GetText().has_value();
}
