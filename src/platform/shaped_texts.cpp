#include "shaped_texts.h"

#include "platform/text_codepage.h"

#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace
{

// Texts kept per font: a page's syllables, figures and words repeat.
constexpr std::size_t kMaxKeptTexts = 1024;

// Whether every character is one the shaper places in a line of its own
// accord: no control or format character, whose handling the painter's
// text drawing and a text layout differ on.
bool onlyPrintable(const QString& text)
{
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

// The glyph runs of a text laid out in one line from the left, as the
// painter lays out a text it draws at a point: left to right, unwrapped.
// Each glyph is placed from the pen at the baseline.
QList<QGlyphRun> shape(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {};
    QList<QGlyphRun> runs = line.glyphRuns();
    const qreal baseline = line.y() + line.ascent();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position.ry() -= baseline;
        run.setPositions(positions);
    }
    return runs;
}

} // namespace

CShapedTexts::CShapedTexts(const QFont& font) : m_Font(font) {}

bool CShapedTexts::CanShapeIn(const QFont& font)
{
    return !font.underline() && !font.strikeOut() && !font.overline() &&
           font.letterSpacing() == 0 && font.wordSpacing() == 0;
}

const QList<QGlyphRun>* CShapedTexts::Runs(std::string_view text)
{
    const std::string key(text);
    auto found = m_Runs.find(key);
    if (found == m_Runs.end()) {
        if (m_Runs.size() >= kMaxKeptTexts)
            m_Runs.clear();
        const QString unicode = QString::fromStdString(Cp1252ToUtf8(text));
        std::optional<QList<QGlyphRun>> runs;
        if (onlyPrintable(unicode))
            runs = shape(unicode, m_Font);
        found = m_Runs.emplace(key, std::move(runs)).first;
    }
    return found->second ? &*found->second : nullptr;
}
