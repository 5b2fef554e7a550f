// Starting an edit and the lyric codes: how a lyric line's kind follows the
// typing (word end, hyphen, extender, continuation).

#include "text_editor.h"

#include "editing/virtual_keys.h"

#include <algorithm>

namespace
{

constexpr std::uint8_t kKindMask = 0x0F;
constexpr std::uint8_t kKeptStyleBits = 0x1F;
// The kind that draws an extender to the staff row's end.
constexpr int kKindExtenderToEnd = 11;
// The codes the lyric typing passes through as they are: Backspace and Left.
constexpr int kCodeBackspace = 8;

// The "Align Lyrics to the Left" bit as the option has it now.
std::uint8_t optionBit()
{
    return DefaultLineStyle() & kStyleAlignLeft;
}

} // namespace

std::uint8_t CTextEditor::lineKind() const
{
    return m_Text.GetLineStyle(m_nLine) & kKindMask;
}

void CTextEditor::setLineKind(int kind, bool withOptionBit)
{
    std::uint8_t style = m_Text.GetLineStyle(m_nLine);
    style = static_cast<std::uint8_t>((style & ~kKindMask) | kind);
    if (withOptionBit)
        style = static_cast<std::uint8_t>((style & ~kStyleAlignLeft) | optionBit());
    m_Text.SetLineStyle(m_nLine, style);
}

void CTextEditor::BeginEdit(ScorePos stavePos, int objectOffset, const char* text,
                            unsigned modifiers)
{
    m_Text.SetText(text);
    ClampCaret();
    m_bPendingKind = 0;
    if (m_bLyricMode) {
        const std::uint8_t style = m_Text.GetLineStyle(m_nLine);
        m_Text.SetLineStyle(m_nLine, static_cast<std::uint8_t>(((style & kKeptStyleBits) &
                                                                ~kStyleAlignLeft) |
                                                               optionBit()));
        const std::uint8_t kind = lineKind();
        if (kind == kKindExtender || kind == kKindInsideWord) {
            m_bPendingKind = kind;
            setLineKind(kKindWordEnd, false);
        }
        ClampCaret();
    }
    const int first = LineStart() + std::min(2, LineLength());
    const int end = LineStart() + LineLength();
    m_nAnchor = m_nAnchor == -1 ? first : std::clamp(m_nAnchor, first, end);
    if ((modifiers & kModShift) == 0)
        m_nAnchor = -1;
    m_dwStavePos = stavePos;
    m_nObject = objectOffset;
    m_nUndoCount = 0;
    m_nRedoCount = 0;
}

std::optional<std::string> CTextEditor::BuildText(int code, bool trim, bool neighbour)
{
    // The current line may have been trimmed away by the last code.
    ClampCaret();
    const int kind = lineKind();
    const bool pending = m_bPendingKind != 0;
    // Backspace on the chord being typed is no code.
    const int effective = code == kCodeBackspace && !neighbour ? 0 : code;
    // A kind that empties the line: set on a chord of its own, or on a
    // neighbour while its own continuation kind is pending.
    auto setEmptying = [&](int newKind) {
        m_Text.SetLine(m_nLine, "", m_Text.GetLineStyle(m_nLine));
        setLineKind(newKind, true);
    };
    auto wordEndUnlessHyphen = [&] {
        if (kind != kKindHyphen)
            setLineKind(kKindWordEnd, false);
    };
    auto hyphenBecomesWordEnd = [&] {
        if (kind == kKindHyphen)
            setLineKind(kKindWordEnd, false);
    };
    switch (effective) {
    case kCodeBackspace:
        wordEndUnlessHyphen();
        break;
    case kKindExtenderToEnd:
        if (!neighbour || pending)
            setEmptying(kKindExtenderToEnd);
        else
            setLineKind(kKindExtenderToEnd, true);
        break;
    case kKindInsideWord:
    case kKindExtender:
        if (!neighbour || pending)
            setEmptying(effective);
        else
            hyphenBecomesWordEnd();
        break;
    case kKindWordEnd:
        if (neighbour)
            wordEndUnlessHyphen();
        else
            hyphenBecomesWordEnd();
        break;
    case kKindHyphen:
        if (neighbour)
            wordEndUnlessHyphen();
        else
            setLineKind(kKindHyphen, false);
        break;
    default:
        if (pending)
            setLineKind(m_bPendingKind, true);
        else if (lineCharacters().empty() && (kind == kKindWordEnd || kind == kKindHyphen))
            setLineKind(kKindWordEnd, false);
        break;
    }
    if (effective >= kKindExtenderToEnd && effective <= kKindExtender)
        m_bPendingKind = 0;
    ClampCaret();
    if (!trim)
        return m_Text.GetText();
    m_Text.TrimEmptyLines();
    // The caret stays in the text; its line, trimmed away, is made again
    // only if typing goes on.
    m_nCaret = std::min(m_nCaret, static_cast<int>(m_Text.GetText().size()));
    if (m_Text.CountLines() == 0)
        return std::nullopt;
    return m_Text.GetText();
}
