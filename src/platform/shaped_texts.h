#pragma once
// The texts drawn in one text font, shaped once: for each text the glyph
// runs that Qt's own text drawing would shape it into, placed from the pen
// at the baseline. Shaping a text (splitting it into items, choosing their
// fonts, running the shaper) costs many times the drawing of its few
// glyphs, and a page draws the same syllables, figures and words in one
// font again and again, the more of them the smaller it is shown.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class CShapedTexts
{
public:
    explicit CShapedTexts(const QFont& font);

    // Whether a font's texts draw from their glyph runs exactly as the
    // painter draws them: not with lines drawn along the text, which the
    // painter measures from the text as a whole.
    static bool CanShapeIn(const QFont& font);
    // The glyph runs of a text in Windows-1252; null for a text the runs
    // could place differently from the painter: one holding a control or
    // format character (a tab, a line break, a soft hyphen).
    const QList<QGlyphRun>* Runs(std::string_view text);

private:
    QFont m_Font;
    // None for a text drawn by the painter alone.
    std::unordered_map<std::string, std::optional<QList<QGlyphRun>>> m_Runs;
};
