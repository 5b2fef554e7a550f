#include "notation_tools/lyric_typing.h"

#include "editing/edit_mode.h"
#include "editing/virtual_keys.h"
#include "layout/record_locators.h"
#include "notation_tools/tool_edit.h"
#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/formatted_text.h"
#include "store/text_cursor.h"
#include "view/lyric_layout.h"
#include "view/page_renderer.h"
#include "view/text_measure.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_view.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr int kTypingCursor = 0;
// The caret within a line: 2 is the syllable's start; 0 puts it at the end.
constexpr int kCaretStart = 2;
constexpr int kCaretEnd = 0;
constexpr int kLastLine = kMaxTextLines - 1;
// The lyric codes of the typing (CTextEditor::BuildText).
constexpr int kCodeNone = 0;
constexpr int kCodeBackspace = 8;
constexpr int kCodeEndOfRow = 11;
constexpr int kCodeLeft = 37;
// Room about the lyric band that is repainted.
constexpr int kRedrawMargin = 10;

// One key's work on the stave of the edit.
class CLyricKeys
{
public:
    explicit CLyricKeys(CScore& score)
        : m_Score(score), m_Editor(score.Interaction().TextEditor()), m_nStart(m_Editor.m_nObject),
          m_aChords(RowChordOffsets(score.GetContext(), kTypingCursor)),
          m_aSinging(RowSyllableChordOffsets(score.GetContext(), kTypingCursor))
    {
    }

    int Character(int character);
    int Key(int key, unsigned modifiers);

private:
    int current() const { return m_Editor.m_nObject; }
    // The typing goes from chord to chord of those that can carry a
    // syllable: rests are passed over.
    // The next such chord of the row after `chord`, -1 after the last.
    int next(int chord) const
    {
        const auto it = std::upper_bound(m_aSinging.begin(), m_aSinging.end(), chord);
        return it != m_aSinging.end() ? *it : -1;
    }
    // The previous one, the chord itself when none is before it.
    int previous(int chord) const
    {
        const auto it = std::lower_bound(m_aSinging.begin(), m_aSinging.end(), chord);
        return it != m_aSinging.begin() ? *(it - 1) : chord;
    }
    int first() const { return m_aSinging.empty() ? current() : m_aSinging.front(); }

    // The edited chord's stored lyric becomes the editor's text under a code.
    void commit(int code, bool trim, bool neighbour)
    {
        const std::optional<std::string> text = m_Editor.BuildText(code, trim, neighbour);
        CChordCursor(&m_Score, kTypingCursor, current()).SetLyric(text ? text->c_str() : nullptr);
    }
    // The edit goes on at `chord` with the caret at `caret` within the line
    // (-1 keeps it).
    void moveTo(int chord, int caret)
    {
        if (caret >= 0)
            m_Editor.m_nLineCaret = caret;
        m_Editor.BeginEdit(m_Score.GetScorePos(kTypingCursor), chord,
                           CChordCursor(&m_Score, kTypingCursor, chord).GetLyric(), 0);
    }
    void update(int chord) { UpdateLyricLayout(m_Score, kTypingCursor, chord); }
    // The chord just made a continuation takes the typing's text style.
    void giveStyle(int chord)
    {
        CChordCursor(&m_Score, kTypingCursor, chord).SetLyricAttr(m_Editor.m_wTextStyle);
    }
    // Moves on to `chord` with the caret at the syllable's start; without
    // one the typing stays where it began.
    void moveOnTo(int chord)
    {
        if (chord < 0) {
            resume();
            return;
        }
        moveTo(chord, kCaretStart);
        update(chord);
    }
    void resume()
    {
        moveTo(m_nStart, -1);
        update(m_nStart);
    }
    bool syllableHasText() const { return m_Editor.LineLength() > 2; }

    int space();
    int hyphen();
    int extender();
    // Every chord of the row, from the first, gets `change` on its text; then
    // the typing resumes where it began.
    template <typename Change> void eachChord(Change change);

    CScore& m_Score;
    CTextEditor& m_Editor;
    const int m_nStart;
    // Every chord of the row, and those that can carry a syllable.
    const std::vector<int> m_aChords;
    const std::vector<int> m_aSinging;
};

int CLyricKeys::space()
{
    m_Editor.BuildText(kKindWordEnd, false, false);
    commit(kCodeNone, true, false);
    const int to = next(current());
    if (to < 0) {
        resume();
        return 1;
    }
    moveTo(to, kCaretStart);
    commit(kKindWordEnd, false, true);
    update(to);
    return 1;
}

int CLyricKeys::hyphen()
{
    const int here = current();
    if (syllableHasText()) {
        moveTo(here, kCaretStart);
        commit(kKindHyphen, false, false);
        update(here);
        const int to = next(here);
        if (to < 0) {
            resume();
            return 1;
        }
        moveTo(to, kCaretStart);
        commit(kKindHyphen, false, true);
        update(to);
        return 1;
    }
    const int before = previous(here);
    moveTo(before, kCaretStart);
    commit(kKindInsideWord, false, true);
    update(before);
    moveTo(here, kCaretStart);
    commit(kKindInsideWord, true, false);
    giveStyle(here);
    moveOnTo(next(here));
    return 1;
}

int CLyricKeys::extender()
{
    const int here = current();
    if (syllableHasText()) {
        const int following = next(here);
        if (following < 0) {
            commit(kCodeEndOfRow, false, true);
            update(here);
            return 1;
        }
        moveTo(here, kCaretStart);
        commit(kKindExtender, false, true);
        update(here);
        moveTo(following, kCaretStart);
        commit(kKindExtender, true, false);
        giveStyle(following);
        moveOnTo(next(following));
        return 1;
    }
    const int before = previous(here);
    moveTo(before, kCaretStart);
    commit(kKindExtender, false, true);
    update(before);
    moveTo(here, kCaretStart);
    commit(kKindExtender, true, false);
    giveStyle(here);
    moveOnTo(next(here));
    return 1;
}

int CLyricKeys::Character(int character)
{
    if ((EditModeWord() & (kModeInsert | kModeChange)) == 0)
        return 0;
    switch (character) {
    case ' ':
        return space();
    case '-':
        return hyphen();
    case '_':
        return extender();
    default:
        return 0;
    }
}

template <typename Change> void CLyricKeys::eachChord(Change change)
{
    for (const int chord : m_aChords) {
        CChordCursor on(&m_Score, kTypingCursor, chord);
        CFormattedText text(on.GetLyric());
        change(text);
        on.SetLyric(text.CountLines() > 0 ? text.GetText().c_str() : nullptr);
        moveTo(chord, -1);
        update(chord);
    }
    resume();
}

int CLyricKeys::Key(int key, unsigned modifiers)
{
    if (m_Editor.HasSelection())
        return 0;
    const bool shift = (modifiers & kModShift) != 0;
    const bool control = (modifiers & kModControl) != 0;
    const int line = m_Editor.m_nLine;
    const int here = current();
    switch (key) {
    case VK_BACK:
    case VK_LEFT:
        if (shift && key == VK_BACK) {
            // The verse before the current one (verse 1 on the first) goes;
            // the verses below move up.
            const int rowLast = GetMaxLyricLines(m_Score, kTypingCursor) - 1;
            const int removed = std::max(line - 1, 0);
            eachChord([&](CFormattedText& text) {
                for (int n = removed; n < rowLast; ++n)
                    text.SetLine(n, text.GetLine(n + 1).c_str(), -1);
                text.RemoveLine(rowLast);
            });
            return 1;
        }
        if (shift || m_Editor.m_nLineCaret > kCaretStart)
            return 0;
        commit(key == VK_BACK ? kCodeBackspace : kCodeLeft, true, true);
        moveTo(previous(here), kCaretEnd);
        if (key == VK_BACK)
            m_Editor.BuildText(kKindWordEnd, false, false);
        update(current());
        return 1;
    case VK_TAB:
        m_Editor.m_nAnchor = -1;
        commit(kCodeNone, true, false);
        if (shift) {
            const int to = previous(here);
            moveTo(to, kCaretStart);
            update(to);
        } else {
            moveOnTo(next(here));
        }
        return 1;
    case VK_RETURN:
        if (shift) {
            if (GetMaxLyricLines(m_Score, kTypingCursor) >= kMaxTextLines)
                return 0;
            eachChord([&](CFormattedText& text) { text.InsertLine(line + 1, true, -1); });
            return 1;
        }
        if (control) {
            const std::optional<std::string> committed = m_Editor.BuildText(kCodeNone, true, false);
            CFormattedText text(committed ? committed->c_str() : nullptr);
            text.InsertLine(line, true, -1);
            CChordCursor(&m_Score, kTypingCursor, here).SetLyric(text.GetText().c_str());
            m_Editor.m_nLine = std::min(line + 1, kLastLine);
            moveTo(here, kCaretStart);
            update(here);
            return 1;
        }
        commit(kCodeNone, true, false);
        m_Editor.m_nLine = std::min(line + 1, kLastLine);
        moveTo(first(), kCaretStart);
        update(first());
        return 1;
    case VK_ESCAPE:
        update(here);
        return EndTextEdit(m_Score);
    case VK_UP:
    case VK_DOWN: {
        if (shift)
            return 0;
        const int rowLines = GetMaxLyricLines(m_Score, kTypingCursor);
        commit(kCodeNone, true, false);
        if (key == VK_UP)
            m_Editor.m_nLine = std::max(line - 1, 0);
        else if (line < rowLines - 1)
            m_Editor.m_nLine = line + 1;
        moveTo(here, -1);
        update(here);
        return 1;
    }
    case VK_DELETE:
    case VK_RIGHT:
        if (shift)
            return 0;
        if (control && key == VK_DELETE) {
            const std::optional<std::string> committed = m_Editor.BuildText(kCodeNone, true, false);
            CFormattedText text(committed ? committed->c_str() : nullptr);
            text.RemoveLine(line);
            CChordCursor(&m_Score, kTypingCursor, here)
                .SetLyric(text.CountLines() > 0 ? text.GetText().c_str() : nullptr);
            moveTo(here, kCaretStart);
            update(here);
            return 1;
        }
        if (control || m_Editor.m_nLineCaret < m_Editor.LineLength())
            return 0;
        if (key == VK_DELETE)
            m_Editor.BuildText(kKindWordEnd, false, false);
        commit(kCodeNone, true, false);
        if (const int to = next(here); to >= 0) {
            moveTo(to, kCaretStart);
            if (key == VK_DELETE)
                commit(kKindWordEnd, false, true);
            update(to);
        } else {
            resume();
        }
        return 1;
    default:
        return 0;
    }
}

// The staff's rectangle and, when the system has one, the next staff's.
bool staveRects(CScore& score, int cursor, SRect& own, std::optional<SRect>& below)
{
    if (score.GetStaveRect(cursor, own) == 0)
        return false;
    const int index = score.GetStaveIndex(cursor);
    if (index + 1 < score.GetStaveCount(cursor)) {
        SRect next{};
        if (score.SelectStave(cursor, index + 1) != 0 && score.GetStaveRect(cursor, next) != 0)
            below = next;
        score.SelectStave(cursor, index);
    }
    return true;
}

// The lyrics of the typing's row, chord by chord.
std::vector<std::optional<std::string>> rowLyrics(CScore& score)
{
    std::vector<std::optional<std::string>> lyrics;
    for (const int chord : RowChordOffsets(score.GetContext(), kTypingCursor)) {
        const char* text = CChordCursor(&score, kTypingCursor, chord).GetLyric();
        lyrics.push_back(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
    }
    return lyrics;
}

// The typing's step of Undo begins at the syllable being edited.
void beginSyllableStep(CScore& score)
{
    const CTextEditor& editor = score.Interaction().TextEditor();
    score.Interaction().LyricStep() = {editor.m_nObject, editor.m_nLine, rowLyrics(score)};
}

// One syllable is one step of Undo: a key or character that comes at a
// syllable other than the one the open step began at (the typing has moved
// on) closes that step and opens the next. A step that changed no lyric (the
// typing only passed through) is dropped, so that every Undo takes back a
// syllable.
void nextSyllableStep(CScore& score)
{
    CTextEditor& editor = score.Interaction().TextEditor();
    const LyricTypingStep& step = score.Interaction().LyricStep();
    if (editor.m_nObject == step.m_nChord && editor.m_nLine == step.m_nLine)
        return;
    const bool changed = rowLyrics(score) != step.m_aLyrics;
    // The score brackets edits again only while nothing is being typed.
    const int edited = editor.m_nObject;
    editor.m_nObject = -1;
    CGestureEdit& edit = score.Interaction().TextEdit();
    edit.Close(changed);
    edit.Open(score, tool_edit::kStaveEdit);
    editor.m_nObject = edited;
    beginSyllableStep(score);
}

} // namespace

std::unique_ptr<CDC> LyricMeasuringDC(CScore& score)
{
    if (IScoreView* view = score.Interaction().View(); view != nullptr)
        if (std::unique_ptr<CDC> dc = view->GetClientDC())
            return dc;
    return MakeMeasureDC();
}

void StartLyricTyping(CScore& score, int chord, int line, const LRect& box)
{
    // The lyric style of the score's text styles, for a chord without one.
    constexpr int kLyricStyle = 1;
    score.Interaction().TextEdit().Open(score, tool_edit::kStaveEdit);
    const CChordCursor on(&score, kTypingCursor, chord);
    CTextEditor& editor = score.Interaction().TextEditor();
    editor.m_bLyricMode = true;
    editor.m_nLine = line;
    editor.m_nLineCaret = kCaretEnd;
    editor.m_nAnchor = -1;
    editor.m_rcBox = box;
    const int style = on.GetLyricAttr();
    editor.m_wTextStyle = static_cast<std::uint16_t>(style > 0 ? style : kLyricStyle);
    editor.BeginEdit(score.GetScorePos(kTypingCursor), chord, on.GetLyric(), 0);
    UpdateLyricLayout(score, kTypingCursor, chord);
    beginSyllableStep(score);
}

int OnLyricKey(CScore& score, int key, bool isCharacter, unsigned modifiers)
{
    const CTextEditor& editor = score.Interaction().TextEditor();
    if (!editor.IsEditing() || !editor.m_bLyricMode ||
        score.SelectScorePos(kTypingCursor, editor.m_dwStavePos) == kPosRefused)
        return 0;
    nextSyllableStep(score);
    CLyricKeys keys(score);
    return isCharacter ? keys.Character(key) : keys.Key(key, modifiers);
}

int UpdateLyricLayout(CScore& score, int cursor, int chord)
{
    if (chord == -1)
        return -1;
    CTextEditor& editor = score.Interaction().TextEditor();
    const bool edited = editor.IsEditing() && chord == editor.m_nObject &&
                        score.GetScorePos(cursor) == editor.m_dwStavePos;
    if (!edited)
        return chord;
    CChordCursor on(&score, cursor, chord);
    on.SetLyric(editor.m_Text.GetText().c_str());
    on.SetLyricAttr(editor.m_wTextStyle);

    const std::unique_ptr<CDC> dc = LyricMeasuringDC(score);
    CFont font;
    if (dc == nullptr || !CreateLyricFont(score, cursor, chord, *dc, nullptr, font))
        return chord;
    const CSelectObject<CFont> selected(*dc, &font);
    const int h = dc->GetTextExtent(" ").cy;
    const int band = (GetMaxLyricLines(score, cursor) + 1) * h;
    SRect own{};
    std::optional<SRect> below;
    if (!staveRects(score, cursor, own, below))
        return chord;
    LRect rect{};
    if (!below) {
        const int height = own.bottom - own.top;
        rect = {own.left, own.top + height, own.right, own.bottom + height + band};
    } else {
        const int gap = below->top - own.bottom;
        const int shrink = (gap - band + 1) / 2;
        rect = {std::min(own.left, below->left), own.bottom + shrink,
                std::max(own.right, below->right), below->top - shrink};
    }
    rect = {rect.left - kRedrawMargin + editor.m_ptOrigin.x,
            rect.top - kRedrawMargin + editor.m_ptOrigin.y,
            rect.right + kRedrawMargin + editor.m_ptOrigin.x,
            rect.bottom + kRedrawMargin + editor.m_ptOrigin.y};
    editor.m_rcRedraw = rect;
    return chord;
}

int EndTextEdit(CScore& score)
{
    CTextEditor& editor = score.Interaction().TextEditor();
    if (!editor.IsEditing())
        return 0;
    CGestureEdit& edit = score.Interaction().TextEdit();
    const int object = editor.m_nObject;
    if (score.SelectScorePos(kTypingCursor, editor.m_dwStavePos) == kPosRefused) {
        editor.m_nObject = -1;
        edit.Close(true);
        return 1;
    }
    if (editor.m_bLyricMode) {
        const std::optional<std::string> text = editor.BuildText(kCodeNone, true, false);
        CChordCursor(&score, kTypingCursor, object).SetLyric(text ? text->c_str() : nullptr);
        editor.m_nObject = -1;
        score.LayoutLyrics(kTypingCursor);
        edit.Close(true);
        tool_edit::RefreshMidiFromCursor0(score);
        return 1;
    }
    const std::optional<std::string> text = editor.BuildText(kCodeNone, true, false);
    CTextCursor record(&score, kTypingCursor, object);
    record.SetText(text ? text->c_str() : nullptr);
    editor.m_nObject = -1;
    if (record.GetText() != nullptr) {
        MeasureTextRecord(score, kTypingCursor, object);
        edit.Close(true);
        return 1;
    }
    // An empty text object never stays in the score. The typing that made it
    // leaves no trace; removing one that was there before is a step of its
    // own that Undo gives back.
    record.DeleteText();
    if (score.Interaction().TextCreated())
        edit.Revert();
    else
        edit.Close(true);
    return 1;
}
