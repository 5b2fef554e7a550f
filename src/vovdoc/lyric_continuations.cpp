// The continuation kinds of a row's lyrics after an edit: the chords a
// hyphen or extender runs under carry it as an empty line, so every chord
// of the row tells how its verse line is drawn.

#include "vovdoc/edit_score.h"

#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/formatted_text.h"

#include <array>
#include <cstddef>
#include <vector>

namespace
{

constexpr std::uint8_t kKindMask = 0x0F;

bool isContinuation(int kind)
{
    return kind == kKindExtender || kind == kKindInsideWord;
}

} // namespace

void CEditScore::LayoutLyrics(int cursor)
{
    const CTextEditor& editor = Interaction().TextEditor();
    if (editor.IsEditing() && editor.m_bLyricMode)
        return;
    const std::vector<int> chords = RowChordOffsets(GetContext(), cursor);
    // Per verse line, the index of the chord the line's last syllable is on
    // (or, after a continuation, the one after it); -1 none.
    std::array<int, kMaxTextLines> last;
    last.fill(-1);
    const auto textOf = [&](std::size_t k) {
        return CFormattedText(CChordCursor(this, cursor, chords[k]).GetLyric());
    };
    const auto store = [&](std::size_t k, const CFormattedText& text) {
        CChordCursor chord(this, cursor, chords[k]);
        RewriteChordLyric(chord, text.GetText());
    };
    for (std::size_t k = 0; k < chords.size(); ++k) {
        CFormattedText text = textOf(k);
        const int lines = text.CountLines();
        if (k == 0 && lines > 0) {
            for (int i = 0; i < lines; ++i)
                text.SetLineStyle(i, static_cast<std::uint8_t>(text.GetLineStyle(i) | kStyleAlignLeft));
            store(k, text);
        }
        for (int i = 0; i < lines; ++i) {
            const std::uint8_t style = text.GetLineStyle(i);
            const int kind = style & kKindMask;
            if (!isContinuation(kind)) {
                if (!text.GetLine(i).empty())
                    last[i] = static_cast<int>(k);
                continue;
            }
            if (last[i] >= 0) {
                const auto from = static_cast<std::size_t>(last[i]);
                CFormattedText syllable = textOf(from);
                if (syllable.HasLine(i) && (syllable.GetLineStyle(i) & kKindMask) == kKindHyphen) {
                    syllable.SetLineStyle(i, static_cast<std::uint8_t>(
                                                 (syllable.GetLineStyle(i) & ~kKindMask) |
                                                 kKindWordEnd));
                    store(from, syllable);
                }
                for (std::size_t j = from + 1; j <= k; ++j) {
                    CFormattedText under = textOf(j);
                    const std::uint8_t own = under.HasLine(i) ? under.GetLineStyle(i) : style;
                    under.SetLine(i, "", (own & ~kKindMask) | kind);
                    store(j, under);
                }
                text = textOf(k);
            }
            last[i] = k + 1 < chords.size() ? static_cast<int>(k + 1) : -1;
        }
    }
}
